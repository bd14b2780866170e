// The mouse pointer on the desktop. The wait pointer shows over the program's
// main windows only: a dialog, box or file dialog waits for the user and
// keeps the desktop's arrow. The arrow comes back when the mouse next moves
// over a main window, and the window layer is told so.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class QtPointerWatch : public QObject {
public:
    // The wait pointer over `frames` (the top-level frames), or the arrow again.
    void Show(bool wait, const std::vector<QWidget*>& frames);
    bool Waiting() const { return waiting; }

    bool eventFilter(QObject* target, QEvent* event) override;

private:
    bool OverWaitingFrame(QObject* target) const;

    bool waiting = false;
    std::vector<QPointer<QWidget>> waitingFrames;
};
