#include "platform/host/desktop_host.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QRasterWindow>
#include <QTabletEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <map>

#include "platform/bluetooth/pen_tablet.h"
#include "platform/foundation/run_loop.h"
#include "platform/quartz/display_link.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/scroll_view.h"

namespace host {

namespace {

std::optional<cg::Size> parseSize(const std::string& s) {
    auto x = s.find('x');
    if (x == std::string::npos) return std::nullopt;
    try {
        double w = std::stod(s.substr(0, x)), h = std::stod(s.substr(x + 1));
        if (w < 1 || h < 1 || w > 100000 || h > 100000) return std::nullopt;
        return cg::Size{w, h};
    } catch (...) {
        return std::nullopt;
    }
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

}  // namespace

DesktopHostOptions parseDesktopHostArguments(const std::vector<std::string>& args) {
    DesktopHostOptions o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (startsWith(a, "--window-size=")) {
            if (auto s = parseSize(a.substr(14))) o.windowSize = *s;
        } else if (startsWith(a, "--scale=")) {
            try {
                double s = std::stod(a.substr(8));
                if (s > 0 && s <= 4) o.scale = s;
            } catch (...) {
            }
        } else if (a == "--external-screen") {
            o.externalScreen = cg::Size{1024, 768};
        } else if (startsWith(a, "--external-screen=")) {
            o.externalScreen = parseSize(a.substr(18)).value_or(cg::Size{1024, 768});
        } else {
            o.launchArguments.push_back(a);
        }
    }
    return o;
}

// The Qt window showing one ui::Window.
class HostWindow : public QRasterWindow {
public:
    explicit HostWindow(std::shared_ptr<ui::Window> window) : window_(window) {
        cg::Rect f = window->frame();
        resize(static_cast<int>(std::lround(f.size.width)), static_cast<int>(std::lround(f.size.height)));
        setTitle(QStringLiteral("Dorvo"));
    }

    std::shared_ptr<ui::Window> window() const { return window_.lock(); }

    void present() {
        auto w = window();
        if (!w) return;
        cg::Rect changed = w->renderFrame(ns::RunLoop::main().now());
        if (!changed.isNull()) update();
    }

    // Mouse: the left button is one finger.
    void mouse(MouseAction action, QPointF pos, double pressure, bool stylus) {
        auto w = window();
        if (!w) return;
        cg::Point p{pos.x(), pos.y()};
        ui::TouchSet set;
        if (action == MouseAction::Press) {
            if (mouseTouch_) return;
            mouseTouch_ = std::make_shared<ui::Touch>();
            mouseTouch_->setPhase(ui::TouchPhase::Began);
            mouseTouch_->resetLocation(p);
        } else {
            if (!mouseTouch_) return;
            mouseTouch_->setPhase(action == MouseAction::Move ? ui::TouchPhase::Moved : ui::TouchPhase::Ended);
            mouseTouch_->setWindowLocation(p);
        }
        mouseTouch_->setType(stylus ? ui::TouchType::Stylus : ui::TouchType::Direct);
        mouseTouch_->setForce(stylus ? pressure : 0, stylus ? 1 : 0);
        set.push_back(mouseTouch_);
        if (action == MouseAction::Release) mouseTouch_.reset();
        w->sendTouches(set, ns::RunLoop::main().now());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        auto w = window();
        if (!w) {
            painter.fillRect(QRect(0, 0, width(), height()), Qt::black);
            return;
        }
        auto& c = w->compositor();
        if (c.pixelWidth() == 0) w->renderFrame(ns::RunLoop::main().now());
        QImage frame(reinterpret_cast<const uchar*>(c.pixels()), c.pixelWidth(), c.pixelHeight(), c.pixelWidth() * 4,
                     QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(QRectF(0, 0, width(), height()), frame);
    }

    void resizeEvent(QResizeEvent*) override {
        auto w = window();
        if (!w) return;
        cg::Size size{static_cast<double>(width()), static_cast<double>(height())};
        // A window that fills its screen stands for the screen: the screen takes its new size. Smaller
        // windows (an alert's) leave the screen alone.
        auto screen = w->screen();
        const bool standsForScreen = screen && w->frame().size == screen->bounds().size;
        if (standsForScreen) screen->setSize(size);
        w->setFrame(cg::Rect(w->frame().origin, size));
        // The main screen's window decides the orientation: portrait when it is taller than wide.
        if (standsForScreen && screen == ui::Screen::mainScreen()) ui::updateOrientationsForWindow(w);
        present();
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) mouse(MouseAction::Press, e->position(), 0, false);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) mouse(MouseAction::Move, e->position(), 0, false);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) mouse(MouseAction::Release, e->position(), 0, false);
    }

    // The wheel scrolls the scroll view under the pointer: a notch (120 units) moves 40 points, and
    // touchpads that report pixels move by them. Wheel up shows content further up.
    void wheelEvent(QWheelEvent* e) override {
        auto w = window();
        if (!w) return;
        QPointF d = !e->pixelDelta().isNull() ? QPointF(e->pixelDelta()) : QPointF(e->angleDelta()) / 120.0 * 40.0;
        cg::Point at{e->position().x(), e->position().y()};
        if (ui::sendScrollWheel(*w, at, {-d.x(), -d.y()})) e->accept();
        else e->ignore();
    }

    void tabletEvent(QTabletEvent* e) override {
        cb::setPenTabletPresent(true);  // some systems list a tablet only once its pen is used
        switch (e->type()) {
            case QEvent::TabletPress: mouse(MouseAction::Press, e->position(), e->pressure(), true); break;
            case QEvent::TabletMove:
                if (mouseTouch_) mouse(MouseAction::Move, e->position(), e->pressure(), true);
                break;
            case QEvent::TabletRelease: mouse(MouseAction::Release, e->position(), e->pressure(), true); break;
            default: break;
        }
        e->accept();
    }

    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel: touch(static_cast<QTouchEvent*>(e)); return true;
            default: return QRasterWindow::event(e);
        }
    }

private:
    void touch(QTouchEvent* e) {
        auto w = window();
        if (!w) return;
        ui::TouchSet changed;
        for (const QEventPoint& pt : e->points()) {
            cg::Point p{pt.position().x(), pt.position().y()};
            ui::TouchPtr& t = fingers_[pt.id()];
            switch (pt.state()) {
                case QEventPoint::Pressed:
                    t = std::make_shared<ui::Touch>();
                    t->setPhase(ui::TouchPhase::Began);
                    t->resetLocation(p);
                    break;
                case QEventPoint::Updated:
                    if (!t) continue;
                    t->setPhase(ui::TouchPhase::Moved);
                    t->setWindowLocation(p);
                    break;
                case QEventPoint::Released:
                    if (!t) continue;
                    t->setPhase(e->type() == QEvent::TouchCancel ? ui::TouchPhase::Cancelled : ui::TouchPhase::Ended);
                    t->setWindowLocation(p);
                    break;
                default: continue;
            }
            changed.push_back(t);
        }
        if (e->type() == QEvent::TouchCancel)
            for (auto& [id, t] : fingers_)
                if (t && std::find(changed.begin(), changed.end(), t) == changed.end()) {
                    t->setPhase(ui::TouchPhase::Cancelled);
                    changed.push_back(t);
                }
        for (auto it = fingers_.begin(); it != fingers_.end();) {
            auto ph = it->second ? it->second->phase() : ui::TouchPhase::Ended;
            if (ph == ui::TouchPhase::Ended || ph == ui::TouchPhase::Cancelled) it = fingers_.erase(it);
            else ++it;
        }
        if (!changed.empty()) w->sendTouches(changed, ns::RunLoop::main().now());
    }

    std::weak_ptr<ui::Window> window_;
    ui::TouchPtr mouseTouch_;
    std::map<int, ui::TouchPtr> fingers_;
};

struct DesktopHost::Impl {
    DesktopHostOptions options;
    std::unique_ptr<QGuiApplication> ownedApp;
    std::vector<std::unique_ptr<HostWindow>> windows;
    QTimer frameTimer;
    QTimer loopTimer;
    ui::ScreenPtr external;
    int exitCode = 0;

    HostWindow* find(const std::shared_ptr<ui::Window>& w) {
        for (auto& h : windows)
            if (h->window() == w) return h.get();
        return nullptr;
    }

    void pumpLoop() {
        auto& loop = ns::RunLoop::main();
        loop.runOnce();
        if (auto next = loop.nextFireDate()) {
            double ms = std::max(0.0, (*next - loop.now()) * 1000);
            loopTimer.start(static_cast<int>(std::min(ms, 1e9)));
        }
    }
};

DesktopHost::DesktopHost(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    std::vector<std::string> args(argv, argv + argc);
    impl_->options = parseDesktopHostArguments(args);
    if (!QGuiApplication::instance()) impl_->ownedApp = std::make_unique<QGuiApplication>(argc, argv);
    for (const QInputDevice* device : QInputDevice::devices()) {
        const auto type = device->type();
        if (type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush ||
            type == QInputDevice::DeviceType::Puck)
            cb::setPenTabletPresent(true);
    }
    auto main = ui::Screen::mainScreen();
    main->setSize(impl_->options.windowSize);
    main->setScale(impl_->options.scale);
    if (impl_->options.externalScreen) {
        impl_->external = ui::Screen::make(*impl_->options.externalScreen, 1);
        ui::Screen::connectScreen(impl_->external);
    }
    auto app = ui::Application::sharedApplication();
    app->setLaunchArguments(impl_->options.launchArguments);
    app->setOpenURLHandler([](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    });

    impl_->loopTimer.setSingleShot(true);
    QObject::connect(&impl_->loopTimer, &QTimer::timeout, [this] { impl_->pumpLoop(); });
    ns::RunLoop::main().setWakeUpHandler([this] {
        // May come from any thread: hop onto Qt's thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { impl_->pumpLoop(); }, Qt::QueuedConnection);
    });
    impl_->frameTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl_->frameTimer, &QTimer::timeout, [this] { frame(); });
}

DesktopHost::~DesktopHost() {
    ns::RunLoop::main().setWakeUpHandler(nullptr);
    impl_->windows.clear();
    if (impl_->external) ui::Screen::disconnectScreen(impl_->external);
}

const DesktopHostOptions& DesktopHost::options() const { return impl_->options; }

void DesktopHost::syncWindows() {
    auto appWindows = ui::Application::sharedApplication()->windows();
    // Drop Qt windows whose ui::Window went or was hidden.
    auto& hw = impl_->windows;
    hw.erase(std::remove_if(hw.begin(), hw.end(),
                            [](auto& h) {
                                auto w = h->window();
                                return !w || w->isHidden();
                            }),
             hw.end());
    for (auto& w : appWindows) {
        if (w->isHidden() || impl_->find(w)) continue;
        auto h = std::make_unique<HostWindow>(w);
        if (w->screen() && w->screen() != ui::Screen::mainScreen()) h->setTitle(QStringLiteral("Dorvo — external screen"));
        h->show();
        if (w->screen() == ui::Screen::mainScreen() && w->frame().size == w->screen()->bounds().size)
            ui::updateOrientationsForWindow(w);
        hw.push_back(std::move(h));
    }
    for (auto& h : hw) h->present();
}

void DesktopHost::frame() {
    auto& loop = ns::RunLoop::main();
    loop.runOnce();
    double now = loop.now();
    auto main = ui::Screen::mainScreen();
    ca::DisplayLink::tickAll(now, 1.0 / main->refreshRate());
    syncWindows();
}

int DesktopHost::run(std::shared_ptr<ui::ApplicationDelegate> delegate) {
    auto app = ui::Application::sharedApplication();
    app->setDelegate(std::move(delegate));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
        auto a = ui::Application::sharedApplication();
        if (s == Qt::ApplicationActive) {
            if (a->applicationState() == ui::ApplicationState::Background) a->enterForeground();
            else a->becomeActive();
        } else if (s == Qt::ApplicationInactive) {
            a->resignActive();
        }
    });
    QObject::connect(qApp, &QGuiApplication::aboutToQuit, [] { ui::Application::sharedApplication()->terminate(); });
    app->launch();
    impl_->frameTimer.start(static_cast<int>(1000 / ui::Screen::mainScreen()->refreshRate()));
    syncWindows();
    impl_->pumpLoop();
    return QGuiApplication::exec();
}

void DesktopHost::quit() { QCoreApplication::quit(); }

bool DesktopHost::sendMouseForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p) {
    HostWindow* h = impl_->find(window);
    if (!h) return false;
    QEvent::Type type = action == MouseAction::Press   ? QEvent::MouseButtonPress
                        : action == MouseAction::Move  ? QEvent::MouseMove
                                                       : QEvent::MouseButtonRelease;
    QPointF local(p.x, p.y);
    Qt::MouseButtons buttons = action == MouseAction::Release ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButton button = action == MouseAction::Move ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, h->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &e);
    return true;
}

bool DesktopHost::sendWheelForTesting(const std::shared_ptr<ui::Window>& window, cg::Point p, cg::Point angleDelta,
                                      cg::Point pixelDelta) {
    HostWindow* h = impl_->find(window);
    if (!h) return false;
    QPointF local(p.x, p.y);
    QWheelEvent e(local, h->mapToGlobal(local), QPoint(int(pixelDelta.x), int(pixelDelta.y)),
                  QPoint(int(angleDelta.x), int(angleDelta.y)), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(h, &e);
    return true;
}

bool DesktopHost::sendTabletForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p,
                                       double pressure) {
    HostWindow* h = impl_->find(window);
    if (!h) return false;
    QEvent::Type type = action == MouseAction::Press   ? QEvent::TabletPress
                        : action == MouseAction::Move  ? QEvent::TabletMove
                                                       : QEvent::TabletRelease;
    QPointF local(p.x, p.y);
    QTabletEvent e(type, QPointingDevice::primaryPointingDevice(), local, h->mapToGlobal(local), pressure, 0, 0, 0, 0,
                   0, Qt::NoModifier, action == MouseAction::Move ? Qt::NoButton : Qt::LeftButton,
                   action == MouseAction::Release ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(h, &e);
    return true;
}

void DesktopHost::processEvents() { QCoreApplication::processEvents(); }

cg::Size DesktopHost::nativeWindowSizeForTesting(const std::shared_ptr<ui::Window>& window) const {
    HostWindow* h = impl_->find(window);
    if (!h) return {0, 0};
    return {static_cast<double>(h->width()), static_cast<double>(h->height())};
}

void DesktopHost::resizeNativeWindowForTesting(const std::shared_ptr<ui::Window>& window, cg::Size size) {
    if (HostWindow* h = impl_->find(window))
        h->resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
}

}  // namespace host
