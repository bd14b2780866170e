// One offscreen QApplication for every test of a test program, and a way to act
// on a modal window once it has opened.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>

inline QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "kinscroll-test";
    static char* argv[] = { name, nullptr };
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The command line a backend is made with in the tests; it outlives the backend.
struct TestArguments {
    int argc = 1;
    char name[2] = "t";
    char* argv[2] = { name, nullptr };
};

// Calls act with the first modal window that opens within thirty seconds (a
// loaded machine may be slow to show it).
inline void WhenModalOpens(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && waited->elapsed() < 30000)
            return;
        timer->stop();
        timer->deleteLater();
        delete waited;
        if (modal)
            act(modal);
    });
    timer->start();
}
