#pragma once

#include "DictationList.h"

#include <QAbstractItemModelTester>

namespace DictationFixture {

// The list's model and the rows its window shows stay under Qt's model tester, failing the test
// function at the first broken rule, for as long as each lives. Every list a dictation test
// builds is watched so.
inline void Watch(DictationList& list) {
    for (QAbstractItemModel* model :
         std::initializer_list<QAbstractItemModel*>{&list.Model(), &list.Filter()})
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model);
}

} // namespace DictationFixture
