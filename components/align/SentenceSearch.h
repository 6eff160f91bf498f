#pragma once

#include "SentenceAligner.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The search of auralis-align: the windows of SearchPlan in turn, each read from the file once
// and its parts placed at once, one aligner (and thread) per part; the first window where the
// sentence is placed with at least minScore answers, with its best part. Called on one thread;
// runs the aligners on threads of its own and waits for them.
namespace SentenceSearch {

struct Request {
    QString fileName;
    double from = 0;
    double to = 0;
    double near = 0;
    // Known to the aligners, at least one.
    QStringList words;
    double minScore = 0;
};

// Where the sentence starts, in seconds into the file, and its score; nothing when it is not
// placed well enough anywhere, or when the file cannot be read (error then says why, for the
// typist). aligners: loaded ones, at least one; the parts of a window are as many.
std::optional<SentenceAligner::Placement>
Find(const std::vector<std::unique_ptr<SentenceAligner>>& aligners, const Request& request,
     QString& error);

} // namespace SentenceSearch
