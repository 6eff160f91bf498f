/*
 * Converts rate texts to numbers and steps a combo box's selection, stopping at both ends.
 */
#include "PlayRate.h"

#include <QComboBox>

namespace PlayRate {

double RateOf(const QString& text) {
    return text.toDouble();
}

void StepPlayRate(QComboBox& list, const QString& direction) {
    const int index = list.currentIndex();
    if (direction == Increment) {
        if (index + 1 != list.count())
            list.setCurrentIndex(index + 1);
    } else if (index != 0) {
        list.setCurrentIndex(index - 1);
    }
}

} // namespace PlayRate
