#include "platform/graphics/gui_application.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <cstdlib>
#include <mutex>

namespace cg {

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

void ensureGuiApplication() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance()) return;
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        if ((!chosen || !*chosen) && !hasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt keeps references to argc and argv for the application's lifetime, which is the process's.
        static int argc = 1;
        static char name[] = "dorvo";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
        // Designs name Helvetica Neue; Liberation Sans has its metrics, DejaVu Sans covers what it lacks.
        for (const char* family : {"Helvetica Neue", "HelveticaNeue", "Helvetica", ".SF UI Text"}) {
            QFont::insertSubstitutions(QString::fromLatin1(family),
                                       {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        }
        QFont::insertSubstitution(QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"));
    });
}

}  // namespace cg

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a few blocks of its configuration for the life of the process and never frees them;
// the leak checker of sanitizer builds would report them at exit of every program that drew text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
