#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as its place holds, ending in "…" when cut,
// with the whole text as its tooltip then. It asks the layout for room for the whole text but
// takes less without complaint.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString full_;
};
