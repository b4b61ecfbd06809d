#include "platform/host/desktop_host.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QSocketNotifier>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputDevice>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QRasterWindow>
#include <QTabletEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QUrl>
#include <QWheelEvent>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <mutex>

#include "platform/bluetooth/pen_tablet.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"
#include "platform/host/freed_memory.h"
#include "platform/host/screen_image.h"
#include "platform/host/two_finger_gesture.h"
#include "platform/quartz/display_link.h"
#include "platform/uikit/key_input.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/url_scheme_handlers.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/scroll_view.h"

namespace host {

namespace {

// How long a quit waits for the saves it started (seconds of real time).
constexpr double kQuitSaveAllowance = 30;
// How long, after those saves, the end of the process waits for the background queues' work (seconds of real
// time). What waits on the network has been cancelled by then; what still runs is logged and left behind.
constexpr double kQuitDrainAllowance = 2;

// How long after its last frame the host counts as quiet and gives freed memory back (milliseconds).
constexpr int kQuietAfterMs = 1500;

// Set by SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C in a terminal): the host quits in order, as
// closing the window does. The handler also writes a byte to a pipe whose reading end Qt's event loop
// watches, so a host that sleeps while idle still hears it. Once the event loop has ended nothing reads that
// pipe any more: a signal then ends the process at once, as it would without a handler.
std::atomic<bool> quitRequestedBySignal{false};
std::atomic<bool> eventLoopEnded{false};
int quitSignalPipe[2] = {-1, -1};

void requestQuitFromSignal(int signal) {
    if (eventLoopEnded.load()) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    quitRequestedBySignal.store(true);
    if (quitSignalPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(quitSignalPipe[1], &byte, 1);
    }
}

// Told after every paint of a screen's Qt window.
std::function<void()>& framePaintedHandler() {
    static std::function<void()> handler;
    return handler;
}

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

namespace {

cg::Point toPoint(QPointF p) { return {p.x(), p.y()}; }

bool isTypedText(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isPrint()) return false;
    return true;
}

}  // namespace

// The Qt window showing one screen: every visible ui::Window of the screen, composited by level.
class ScreenWindow : public QRasterWindow {
public:
    // `wantsFrame` is told after every input event: the host then draws a frame at once.
    ScreenWindow(ui::ScreenPtr screen, std::function<void()> wantsFrame)
        : screen_(screen), wantsFrame_(std::move(wantsFrame)) {
        cg::Size size = screen->bounds().size;
        resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
        setTitle(screen == ui::Screen::mainScreen() ? QStringLiteral("Dorvo") : QStringLiteral("Dorvo — external screen"));
    }

    ui::ScreenPtr screen() const { return screen_.lock(); }

    // Renders the screen's windows and marks what changed, in the screen's points, for the next paint.
    void present() {
        auto screen = this->screen();
        if (!screen) return;
        auto windows = ui::Window::visibleWindowsOnScreen(screen);
        std::vector<std::pair<const ui::Window*, cg::Rect>> shown;
        QRect changed;
        for (auto& w : windows) {
            const cg::Rect f = w->frame();
            shown.emplace_back(w.get(), f);
            const cg::Rect damage = w->renderFrame(ns::RunLoop::main().now());
            if (damage.isNull()) continue;
            const double s = w->compositor().scale();
            changed |= QRectF(f.origin.x + damage.origin.x / s, f.origin.y + damage.origin.y / s,
                              damage.size.width / s, damage.size.height / s)
                           .toAlignedRect();
        }
        // A window that came, went or moved uncovers what was under it.
        if (shown != shown_) changed = QRect(0, 0, width(), height());
        shown_ = std::move(shown);
        if (changed.isEmpty()) return;
        update(changed);
        paintPending_ = true;
    }

    // Paints what present() marked now, rather than when Qt's update timer next fires.
    void paintNow() {
        if (!paintPending_) return;
        paintPending_ = false;
        if (!isExposed()) return;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(this, &request);
    }

    // Mouse and tablet: the left button or the pen is one finger.
    void mouse(MouseAction action, QPointF pos, double pressure, bool stylus) {
        if (action == MouseAction::Press) {
            if (mouse_.touch) return;
            if (!touchBegan(mouse_, toPoint(pos))) return;
        } else {
            if (!mouse_.touch) return;
            touchChanged(mouse_, toPoint(pos),
                         action == MouseAction::Move ? ui::TouchPhase::Moved : ui::TouchPhase::Ended);
        }
        mouse_.touch->setType(stylus ? ui::TouchType::Stylus : ui::TouchType::IndirectPointer);
        mouse_.touch->setForce(stylus ? pressure : 0, stylus ? 1 : 0);
        Finger finger = mouse_;
        if (action == MouseAction::Release) mouse_ = {};
        send({finger});
    }

    TwoFingerGesture& twoFingers() { return twoFingers_; }

    // The pen's barrel buttons (the tip is the left button): the lower one is button 1, the upper one 2.
    void reportBarrelButtons(Qt::MouseButtons buttons) {
        static constexpr std::pair<Qt::MouseButton, int> kBarrel[] = {{Qt::MiddleButton, 1}, {Qt::RightButton, 2}};
        for (const auto& [qtButton, number] : kBarrel) {
            const bool down = buttons.testFlag(qtButton);
            if (down == barrelButtons_.testFlag(qtButton)) continue;
            cb::reportPenTabletEvent(
                {down ? cb::PenTabletEventKind::ButtonDown : cb::PenTabletEventKind::ButtonUp, number});
        }
        barrelButtons_ = buttons;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        auto screen = this->screen();
        if (!screen) {
            painter.fillRect(QRect(0, 0, width(), height()), Qt::black);
            return;
        }
        for (auto& w : ui::Window::visibleWindowsOnScreen(screen))
            if (w->compositor().pixelWidth() == 0) w->renderFrame(ns::RunLoop::main().now());
        const QRect area = e->region().boundingRect();
        paintScreen(painter, screen, cg::Rect(area.x(), area.y(), area.width(), area.height()));
        painter.end();
        if (auto& painted = framePaintedHandler()) painted();
    }

    void resizeEvent(QResizeEvent*) override {
        auto screen = this->screen();
        if (!screen) return;
        cg::Size size{static_cast<double>(width()), static_cast<double>(height())};
        const cg::Size old = screen->bounds().size;
        if (size == old) return present();
        screen->setSize(size);
        // Windows that filled the screen stand for it and follow it; smaller ones keep their frames.
        for (auto& w : ui::Application::sharedApplication()->windows()) {
            if (w->screen() != screen || w->frame().size != old) continue;
            w->setFrame(cg::Rect(w->frame().origin, size));
            // The main screen decides the orientation: portrait when it is taller than wide.
            if (screen == ui::Screen::mainScreen() && !w->isHidden()) ui::updateOrientationsForWindow(w);
        }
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

    // With Ctrl the wheel zooms about the pointer (a notch is a factor of kZoomPerNotch). Otherwise it
    // scrolls the scroll view under the pointer (a notch is 40 points, touchpads move by their pixels, wheel
    // up shows content further up; Shift turns a mouse wheel sideways) and, where none takes it, pans two
    // fingers by the same amount. A touchpad's scroll end lifts the fingers; a mouse wheel's after a pause.
    void wheelEvent(QWheelEvent* e) override {
        auto screen = this->screen();
        if (!screen) return;
        e->accept();
        if (e->phase() == Qt::ScrollMomentum) return;
        if (e->phase() == Qt::ScrollEnd) return twoFingers_.end();
        const cg::Point at = toPoint(e->position());
        if (e->modifiers() & Qt::ControlModifier) {
            const double notches = e->angleDelta().y() != 0 ? e->angleDelta().y() / 120.0 : e->pixelDelta().y() / 40.0;
            if (notches == 0 || !twoFingers_.begin(screen, at)) return;
            twoFingers_.zoom(std::pow(kZoomPerNotch, notches));
            twoFingers_.endWhenQuiet();
            return;
        }
        QPointF d = !e->pixelDelta().isNull() ? QPointF(e->pixelDelta()) : QPointF(e->angleDelta()) / 120.0 * 40.0;
        if (e->pixelDelta().isNull() && (e->modifiers() & Qt::ShiftModifier)) d = QPointF(d.y(), d.x());
        if (d.isNull()) return;
        if (!twoFingers_.isActive()) {
            if (auto w = ui::Window::windowAtScreenPoint(screen, at)) {
                const cg::Rect f = w->frame();
                if (ui::sendScrollWheel(*w, {at.x - f.origin.x, at.y - f.origin.y}, {-d.x(), -d.y()})) return;
            }
            if (!twoFingers_.begin(screen, at)) return e->ignore();
        }
        twoFingers_.pan({d.x(), d.y()});
        twoFingers_.endWhenQuiet();
    }

    void tabletEvent(QTabletEvent* e) override {
        cb::setPenTabletPresent(true);  // some systems list a tablet only once its pen is used
        // Some systems send no proximity events: a pen that reaches the window is near.
        if (!cb::isPenInProximity()) cb::reportPenTabletEvent({cb::PenTabletEventKind::EnterProximity});
        reportBarrelButtons(e->buttons());
        switch (e->type()) {
            case QEvent::TabletPress: mouse(MouseAction::Press, e->position(), e->pressure(), true); break;
            case QEvent::TabletMove:
                if (mouse_.touch) mouse(MouseAction::Move, e->position(), e->pressure(), true);
                break;
            case QEvent::TabletRelease: mouse(MouseAction::Release, e->position(), e->pressure(), true); break;
            default: break;
        }
        e->accept();
    }

    // Keys go to the first responder: Backspace deletes backward, Return and Enter are the return key, and
    // printable text is typed. Shortcuts (Ctrl, Meta) are not text.
    // The editing keys move the caret, delete forward, select all and cancel; the paste shortcut types the
    // clipboard's text.
    void keyPressEvent(QKeyEvent* e) override {
        bool taken = false;
        if (e->matches(QKeySequence::Paste)) {
            const QString pasted = QGuiApplication::clipboard()->text();
            e->setAccepted(!pasted.isEmpty() && ui::sendPastedTextToFirstResponder(pasted.toStdString()));
            return;
        }
        if (e->matches(QKeySequence::SelectAll)) {
            e->setAccepted(ui::sendEditingKeyToFirstResponder(ui::EditingKey::SelectAll));
            return;
        }
        switch (e->key()) {
            case Qt::Key_Backspace: taken = ui::sendDeleteBackwardToFirstResponder(); break;
            case Qt::Key_Return:
            case Qt::Key_Enter: taken = ui::sendReturnToFirstResponder(); break;
            case Qt::Key_Left: taken = ui::sendEditingKeyToFirstResponder(ui::EditingKey::Left); break;
            case Qt::Key_Right: taken = ui::sendEditingKeyToFirstResponder(ui::EditingKey::Right); break;
            case Qt::Key_Home: taken = ui::sendEditingKeyToFirstResponder(ui::EditingKey::Home); break;
            case Qt::Key_End: taken = ui::sendEditingKeyToFirstResponder(ui::EditingKey::End); break;
            case Qt::Key_Delete: taken = ui::sendEditingKeyToFirstResponder(ui::EditingKey::DeleteForward); break;
            case Qt::Key_Escape: taken = ui::sendEditingKeyToFirstResponder(ui::EditingKey::Escape); break;
            default:
                if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && isTypedText(e->text()))
                    taken = ui::sendTextToFirstResponder(e->text().toStdString());
        }
        e->setAccepted(taken);
    }

    bool event(QEvent* e) override {
        const bool handled = dispatch(e);
        if (isInput(e->type()) && wantsFrame_) wantsFrame_();
        return handled;
    }

private:
    static bool isInput(QEvent::Type type) {
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::TabletPress:
            case QEvent::TabletMove:
            case QEvent::TabletRelease:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::Wheel:
            case QEvent::NativeGesture:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::InputMethod:
            case QEvent::Resize:
            case QEvent::Expose: return true;
            default: return false;
        }
    }

    bool dispatch(QEvent* e) {
        switch (e->type()) {
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel: touch(static_cast<QTouchEvent*>(e)); return true;
            case QEvent::NativeGesture: nativeGesture(static_cast<QNativeGestureEvent*>(e)); return true;
            case QEvent::InputMethodQuery: {
                auto* query = static_cast<QInputMethodQueryEvent*>(e);
                query->setValue(Qt::ImEnabled, ui::firstResponderKeyInput() != nullptr);
                query->accept();
                return true;
            }
            case QEvent::InputMethod: {
                auto* im = static_cast<QInputMethodEvent*>(e);
                if (!im->commitString().isEmpty()) ui::sendTextToFirstResponder(im->commitString().toStdString());
                im->accept();
                return true;
            }
            default: return QRasterWindow::event(e);
        }
    }

    static constexpr double kZoomPerNotch = 1.25;

    struct Finger {
        ui::TouchPtr touch;
        std::weak_ptr<ui::Window> window;
    };

    // A new finger goes to the frontmost window that takes it there; false when none does.
    bool touchBegan(Finger& finger, cg::Point p) {
        auto screen = this->screen();
        auto w = screen ? ui::Window::windowAtScreenPoint(screen, p) : nullptr;
        if (!w) return false;
        finger.window = w;
        finger.touch = std::make_shared<ui::Touch>();
        finger.touch->setPhase(ui::TouchPhase::Began);
        const cg::Rect f = w->frame();
        finger.touch->resetLocation({p.x - f.origin.x, p.y - f.origin.y});
        return true;
    }

    void touchChanged(Finger& finger, cg::Point p, ui::TouchPhase phase) {
        finger.touch->setPhase(phase);
        if (auto w = finger.window.lock()) {
            const cg::Rect f = w->frame();
            finger.touch->setWindowLocation({p.x - f.origin.x, p.y - f.origin.y});
        }
    }

    // Each window gets its own fingers in one event.
    static void send(const std::vector<Finger>& fingers) {
        std::vector<std::pair<std::shared_ptr<ui::Window>, ui::TouchSet>> byWindow;
        for (const auto& f : fingers) {
            auto w = f.window.lock();
            if (!w) continue;
            auto it = std::find_if(byWindow.begin(), byWindow.end(), [&](auto& entry) { return entry.first == w; });
            if (it == byWindow.end()) byWindow.push_back({w, {f.touch}});
            else it->second.push_back(f.touch);
        }
        for (auto& [w, touches] : byWindow) w->sendTouches(touches, ns::RunLoop::main().now());
    }

    void touch(QTouchEvent* e) {
        std::vector<Finger> changed;
        const bool cancel = e->type() == QEvent::TouchCancel;
        for (const QEventPoint& pt : e->points()) {
            cg::Point p = toPoint(pt.position());
            switch (pt.state()) {
                case QEventPoint::Pressed: {
                    Finger finger;
                    if (!touchBegan(finger, p)) continue;
                    fingers_[pt.id()] = finger;
                    changed.push_back(finger);
                    break;
                }
                case QEventPoint::Updated:
                case QEventPoint::Released: {
                    auto it = fingers_.find(pt.id());
                    if (it == fingers_.end()) continue;
                    touchChanged(it->second, p,
                                 pt.state() == QEventPoint::Updated ? ui::TouchPhase::Moved
                                 : cancel                           ? ui::TouchPhase::Cancelled
                                                                    : ui::TouchPhase::Ended);
                    changed.push_back(it->second);
                    break;
                }
                default: continue;
            }
        }
        if (cancel)
            for (auto& [id, finger] : fingers_)
                if (std::none_of(changed.begin(), changed.end(), [&](auto& c) { return c.touch == finger.touch; })) {
                    finger.touch->setPhase(ui::TouchPhase::Cancelled);
                    changed.push_back(finger);
                }
        for (auto it = fingers_.begin(); it != fingers_.end();) {
            auto ph = it->second.touch->phase();
            if (ph == ui::TouchPhase::Ended || ph == ui::TouchPhase::Cancelled) it = fingers_.erase(it);
            else ++it;
        }
        send(changed);
    }

    // A trackpad's pinch and rotate: two fingers from the gesture's begin to its end. A gesture that comes
    // without a begin gets its fingers at its first step and lifts them after a pause.
    void nativeGesture(QNativeGestureEvent* e) {
        auto screen = this->screen();
        e->accept();
        if (!screen) return;
        const cg::Point at = toPoint(e->position());
        switch (e->gestureType()) {
            case Qt::BeginNativeGesture:
                twoFingers_.end();
                nativeBegun_ = twoFingers_.begin(screen, at);
                return;
            case Qt::EndNativeGesture:
                nativeBegun_ = false;
                twoFingers_.end();
                return;
            case Qt::ZoomNativeGesture:
            case Qt::RotateNativeGesture:
                if (!twoFingers_.isActive()) nativeBegun_ = false;
                if (!twoFingers_.begin(screen, at)) return;
                if (e->gestureType() == Qt::ZoomNativeGesture) twoFingers_.zoom(1 + e->value());
                else twoFingers_.rotate(e->value() * M_PI / 180);
                if (!nativeBegun_) twoFingers_.endWhenQuiet();
                return;
            default: return;
        }
    }

    std::weak_ptr<ui::Screen> screen_;
    std::function<void()> wantsFrame_;
    bool paintPending_ = false;
    std::vector<std::pair<const ui::Window*, cg::Rect>> shown_;
    Finger mouse_;
    std::map<int, Finger> fingers_;
    TwoFingerGesture twoFingers_;
    bool nativeBegun_ = false;
    Qt::MouseButtons barrelButtons_ = Qt::NoButton;
};

// Qt tells the application, not a window, when the tablet's pen comes near and goes away.
class PenProximityFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::TabletEnterProximity)
            cb::reportPenTabletEvent({cb::PenTabletEventKind::EnterProximity});
        else if (event->type() == QEvent::TabletLeaveProximity)
            cb::reportPenTabletEvent({cb::PenTabletEventKind::LeaveProximity});
        return QObject::eventFilter(watched, event);
    }
};

// Lets a worker's wake-up reach the host only while the host is alive: the destructor takes the lock
// and clears the target, so no call can be under way once it is gone.
struct WakeUpGate {
    std::mutex mutex;
    QObject* target = nullptr;
    std::function<void()> pump;
};

struct DesktopHost::Impl {
    DesktopHostOptions options;
    std::unique_ptr<QGuiApplication> ownedApp;
    std::unique_ptr<PenProximityFilter> proximityFilter = std::make_unique<PenProximityFilter>();
    std::vector<std::unique_ptr<ScreenWindow>> windows;
    std::vector<std::weak_ptr<ui::Window>> shownWindows;
    // Frames are drawn on demand: at once after input or run-loop work, then once a refresh period while a
    // display link runs or an animation moves, and not at all while nothing changes.
    QTimer frameTimer;
    std::chrono::steady_clock::time_point lastFrame{};
    QTimer loopTimer;
    // Restarted by every frame: it fires once, when frames have stopped.
    QTimer quietTimer;
    std::unique_ptr<QSocketNotifier> quitSignalNotifier;
    ui::ScreenPtr external;
    std::shared_ptr<WakeUpGate> gate = std::make_shared<WakeUpGate>();
    bool keyInput = false;
    int exitCode = 0;

    ScreenWindow* find(const ui::ScreenPtr& screen) {
        for (auto& h : windows)
            if (h->screen() == screen) return h.get();
        return nullptr;
    }
    ScreenWindow* find(const std::shared_ptr<ui::Window>& w) { return w ? find(w->screen()) : nullptr; }

    void pumpLoop() {
        if (ns::RunLoop::main().runOnce()) requestFrame();
        armLoopTimer();
    }

    // Sleeps until the run loop's next timer, or for good when it has none.
    void armLoopTimer() {
        auto& loop = ns::RunLoop::main();
        if (auto next = loop.nextFireDate()) {
            double ms = std::max(0.0, (*next - loop.now()) * 1000);
            loopTimer.start(static_cast<int>(std::min(ms, 1e9)));
        } else {
            loopTimer.stop();
        }
    }

    // A frame as soon as Qt's event loop has handled the events already queued (a burst of pointer
    // motion is one frame).
    void requestFrame() {
        if (!frameTimer.isActive() || frameTimer.remainingTime() > 0) frameTimer.start(0);
    }

    // After a frame: the next one a refresh period after it began while something moves on its own.
    void continueFrames() {
        bool moving = ca::DisplayLink::anyRunning();
        for (const auto& h : windows)
            if (auto screen = h->screen())
                for (auto& w : ui::Window::visibleWindowsOnScreen(screen)) moving = moving || w->compositor().isAnimating();
        if (!moving) return;
        const double period = 1000 / ui::Screen::mainScreen()->refreshRate();
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - lastFrame).count();
        frameTimer.start(static_cast<int>(std::max(0.0, std::floor(period - elapsed))));
    }
};

DesktopHost::DesktopHost(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    std::vector<std::string> args(argv, argv + argc);
    impl_->options = parseDesktopHostArguments(args);
    if (!QGuiApplication::instance()) impl_->ownedApp = std::make_unique<QGuiApplication>(argc, argv);
    QGuiApplication::instance()->installEventFilter(impl_->proximityFilter.get());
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
    ui::setURLSchemeQuery(ui::desktopHandlesURLScheme);

    impl_->loopTimer.setSingleShot(true);
    QObject::connect(&impl_->loopTimer, &QTimer::timeout, [this] { impl_->pumpLoop(); });
    impl_->gate->target = &impl_->loopTimer;
    impl_->gate->pump = [impl = impl_.get()] { impl->pumpLoop(); };
    ns::RunLoop::main().setWakeUpHandler([gate = impl_->gate] {
        // May come from any thread: hop onto Qt's thread. The call is queued on the loop timer, so Qt
        // drops it if the host is destroyed before it runs.
        std::lock_guard lock(gate->mutex);
        if (gate->target) QMetaObject::invokeMethod(gate->target, gate->pump, Qt::QueuedConnection);
    });
    impl_->quietTimer.setSingleShot(true);
    impl_->quietTimer.setInterval(kQuietAfterMs);
    QObject::connect(&impl_->quietTimer, &QTimer::timeout, [] { returnFreedMemoryToSystem(); });
    impl_->frameTimer.setTimerType(Qt::PreciseTimer);
    impl_->frameTimer.setSingleShot(true);
    QObject::connect(&impl_->frameTimer, &QTimer::timeout, [this] { frame(); });
}

DesktopHost::~DesktopHost() {
    {
        std::lock_guard lock(impl_->gate->mutex);
        impl_->gate->target = nullptr;
    }
    ns::RunLoop::main().setWakeUpHandler(nullptr);
    impl_->windows.clear();
    if (impl_->external) ui::Screen::disconnectScreen(impl_->external);
}

const DesktopHostOptions& DesktopHost::options() const { return impl_->options; }

void DesktopHost::syncWindows() {
    auto& hw = impl_->windows;
    const auto screens = ui::Screen::screens();
    // A screen keeps its Qt window while it is connected and shows a window.
    hw.erase(std::remove_if(hw.begin(), hw.end(),
                            [&](auto& h) {
                                auto screen = h->screen();
                                return !screen || std::find(screens.begin(), screens.end(), screen) == screens.end() ||
                                       ui::Window::visibleWindowsOnScreen(screen).empty();
                            }),
             hw.end());
    for (auto& screen : screens) {
        if (impl_->find(screen) || ui::Window::visibleWindowsOnScreen(screen).empty()) continue;
        auto h = std::make_unique<ScreenWindow>(screen, [impl = impl_.get()] { impl->requestFrame(); });
        h->show();
        hw.push_back(std::move(h));
    }
    // A window that appears filling the main screen stands for it: the orientations follow its aspect.
    auto& shown = impl_->shownWindows;
    std::vector<std::weak_ptr<ui::Window>> nowShown;
    for (auto& w : ui::Application::sharedApplication()->windows()) {
        if (w->isHidden()) continue;
        nowShown.push_back(w);
        const bool wasShown = std::any_of(shown.begin(), shown.end(), [&](auto& s) { return s.lock() == w; });
        if (!wasShown && w->screen() == ui::Screen::mainScreen() && w->frame().size == w->screen()->bounds().size)
            ui::updateOrientationsForWindow(w);
    }
    shown = std::move(nowShown);
    for (auto& h : hw) h->present();
    for (auto& h : hw) h->paintNow();
    // The input method is on only while a responder takes keys.
    const bool keyInput = ui::firstResponderKeyInput() != nullptr;
    if (keyInput != impl_->keyInput) {
        impl_->keyInput = keyInput;
        if (auto* im = QGuiApplication::inputMethod()) im->update(Qt::ImEnabled);
    }
}

void DesktopHost::frame() {
    impl_->frameTimer.stop();
    impl_->lastFrame = std::chrono::steady_clock::now();
    auto& loop = ns::RunLoop::main();
    loop.runOnce();
    double now = loop.now();
    auto main = ui::Screen::mainScreen();
    ca::DisplayLink::tickAll(now, 1.0 / main->refreshRate());
    syncWindows();
    impl_->armLoopTimer();
    impl_->continueFrames();
    impl_->quietTimer.start();
}

bool DesktopHost::frameScheduledForTesting() const { return impl_->frameTimer.isActive(); }
bool DesktopHost::runLoopTimerScheduledForTesting() const { return impl_->loopTimer.isActive(); }

int DesktopHost::run(std::shared_ptr<ui::ApplicationDelegate> delegate) {
    auto app = ui::Application::sharedApplication();
    app->setDelegate(std::move(delegate));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [impl = impl_.get()](Qt::ApplicationState s) {
        impl->requestFrame();
        auto a = ui::Application::sharedApplication();
        if (s == Qt::ApplicationActive) {
            if (a->applicationState() == ui::ApplicationState::Background) a->enterForeground();
            else a->becomeActive();
        } else if (s == Qt::ApplicationInactive) {
            a->resignActive();
        }
    });
    // Closing the window or ending the session leaves the application as a phone user would: it saves
    // on resigning active and entering the background, and the process ends once those saves are done.
    QObject::connect(qApp, &QGuiApplication::aboutToQuit, [] {
        eventLoopEnded.store(true);
        ui::Application::sharedApplication()->quitAfterBackgroundTasks(
            [] {
                if (!ns::RunLoop::main().runOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            },
            kQuitSaveAllowance);
    });
    if (quitSignalPipe[0] < 0 && ::pipe2(quitSignalPipe, O_NONBLOCK | O_CLOEXEC) != 0) quitSignalPipe[0] = -1;
    if (quitSignalPipe[0] >= 0) {
        impl_->quitSignalNotifier = std::make_unique<QSocketNotifier>(quitSignalPipe[0], QSocketNotifier::Read);
        QObject::connect(impl_->quitSignalNotifier.get(), &QSocketNotifier::activated, [this] {
            char bytes[16];
            while (::read(quitSignalPipe[0], bytes, sizeof bytes) > 0) {
            }
            if (quitRequestedBySignal.exchange(false)) quit();
        });
    }
    eventLoopEnded.store(false);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, requestQuitFromSignal);
    app->launch();
    startDriving();
    const int status = QGuiApplication::exec();
    eventLoopEnded.store(true);
    // The application has saved and been told it terminates, which cancelled what waited on the network.
    const auto unfinished = ns::OperationQueue::finishEveryQueuesWork(kQuitDrainAllowance);
    if (!unfinished.empty()) {
        for (const auto& queue : unfinished) ns::NSLog("Dorvo quits without waiting for the work of %@", queue);
        // Static destructors would wait for that work, or pull what it uses out from under it: the process ends
        // without them (the handlers registered for a quick exit still run).
        std::fflush(nullptr);
        std::quick_exit(status);
    }
    return status;
}

void DesktopHost::startDriving() {
    syncWindows();
    impl_->pumpLoop();
    impl_->requestFrame();
}

void DesktopHost::runEventsFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void DesktopHost::setFramePaintedHandler(std::function<void()> handler) { framePaintedHandler() = std::move(handler); }

void DesktopHost::quit(int status) { QCoreApplication::exit(status); }

namespace {

QPointF screenPoint(const std::shared_ptr<ui::Window>& window, cg::Point p) {
    const cg::Rect f = window->frame();
    return QPointF(p.x + f.origin.x, p.y + f.origin.y);
}

}  // namespace

bool DesktopHost::sendMouseForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p) {
    ScreenWindow* h = impl_->find(window);
    if (!h) return false;
    QEvent::Type type = action == MouseAction::Press   ? QEvent::MouseButtonPress
                        : action == MouseAction::Move  ? QEvent::MouseMove
                                                       : QEvent::MouseButtonRelease;
    QPointF local = screenPoint(window, p);
    Qt::MouseButtons buttons = action == MouseAction::Release ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButton button = action == MouseAction::Move ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, h->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &e);
    return true;
}

bool DesktopHost::sendWheelForTesting(const std::shared_ptr<ui::Window>& window, cg::Point p, cg::Point angleDelta,
                                      cg::Point pixelDelta, unsigned modifiers, int phase) {
    ScreenWindow* h = impl_->find(window);
    if (!h) return false;
    QPointF local = screenPoint(window, p);
    QWheelEvent e(local, h->mapToGlobal(local), QPoint(int(pixelDelta.x), int(pixelDelta.y)),
                  QPoint(int(angleDelta.x), int(angleDelta.y)), Qt::NoButton, Qt::KeyboardModifiers(modifiers),
                  static_cast<Qt::ScrollPhase>(phase), false);
    QCoreApplication::sendEvent(h, &e);
    return true;
}

bool DesktopHost::sendNativeGestureForTesting(const std::shared_ptr<ui::Window>& window, NativeGesture type,
                                              cg::Point p, double value) {
    ScreenWindow* h = impl_->find(window);
    if (!h) return false;
    const Qt::NativeGestureType qtType = type == NativeGesture::Begin  ? Qt::BeginNativeGesture
                                         : type == NativeGesture::Zoom ? Qt::ZoomNativeGesture
                                         : type == NativeGesture::Rotate ? Qt::RotateNativeGesture
                                                                         : Qt::EndNativeGesture;
    QPointF local = screenPoint(window, p);
    QNativeGestureEvent e(qtType, QPointingDevice::primaryPointingDevice(), 2, local, local, h->mapToGlobal(local),
                          value, QPointF());
    QCoreApplication::sendEvent(h, &e);
    return true;
}

bool DesktopHost::sendKeyForTesting(const std::shared_ptr<ui::Window>& window, int key, const std::string& text,
                                    unsigned modifiers) {
    ScreenWindow* h = impl_->find(window);
    if (!h) return false;
    QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString::fromStdString(text));
    QCoreApplication::sendEvent(h, &e);
    return e.isAccepted();
}

bool DesktopHost::sendInputMethodForTesting(const std::shared_ptr<ui::Window>& window, const std::string& commit) {
    ScreenWindow* h = impl_->find(window);
    if (!h) return false;
    QInputMethodEvent e;
    e.setCommitString(QString::fromStdString(commit));
    QCoreApplication::sendEvent(h, &e);
    return true;
}

cg::ImagePtr DesktopHost::screenImageForTesting(const ui::ScreenPtr& screen) {
    auto s = screen ? screen : ui::Screen::mainScreen();
    ScreenWindow* h = impl_->find(s);
    if (!h) return nullptr;
    h->present();
    return composeScreenImage(s);
}

bool DesktopHost::sendTabletForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p,
                                       double pressure, int barrelButtons) {
    ScreenWindow* h = impl_->find(window);
    if (!h) return false;
    QEvent::Type type = action == MouseAction::Press   ? QEvent::TabletPress
                        : action == MouseAction::Move  ? QEvent::TabletMove
                                                       : QEvent::TabletRelease;
    QPointF local = screenPoint(window, p);
    QTabletEvent e(type, QPointingDevice::primaryPointingDevice(), local, h->mapToGlobal(local), pressure, 0, 0, 0, 0,
                   0, Qt::NoModifier, action == MouseAction::Move ? Qt::NoButton : Qt::LeftButton,
                   (action == MouseAction::Release ? Qt::NoButton : Qt::LeftButton) |
                       (barrelButtons & 1 ? Qt::MiddleButton : Qt::NoButton) |
                       (barrelButtons & 2 ? Qt::RightButton : Qt::NoButton));
    QCoreApplication::sendEvent(h, &e);
    return true;
}

void DesktopHost::processEvents() { QCoreApplication::processEvents(); }

void DesktopHost::whenRunningForTesting(std::function<void()> call) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(call));
}

cg::Size DesktopHost::nativeWindowSizeForTesting(const std::shared_ptr<ui::Window>& window) const {
    ScreenWindow* h = impl_->find(window);
    if (!h) return {0, 0};
    return {static_cast<double>(h->width()), static_cast<double>(h->height())};
}

void DesktopHost::resizeNativeWindowForTesting(const std::shared_ptr<ui::Window>& window, cg::Size size) {
    if (ScreenWindow* h = impl_->find(window))
        h->resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
}

}  // namespace host
