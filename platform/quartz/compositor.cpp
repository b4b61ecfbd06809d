#include "platform/quartz/compositor.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>
#include <unordered_map>

#include "platform/graphics/qt_image.h"
#include "platform/graphics/pixel_memory.h"
#include "platform/graphics/qt_path.h"
#include "platform/quartz/backing_store.h"
#include "platform/quartz/shape_layer.h"
#include "platform/quartz/tiled_layer.h"
#include "platform/quartz/transition.h"

namespace ca {

namespace {

// A frame of w x h pixels (contents undefined) whose memory the picture's size asks huge pages for: a fresh
// frame at a screen's size is otherwise thousands of page faults at its first paint.
QImage compositorFrameImage(int w, int h) {
    if (w <= 0 || h <= 0) return QImage();
    const auto bytesPerLine = static_cast<std::size_t>(w) * 4;
    cg::PixelMemory memory = cg::allocatePixelMemory(bytesPerLine * static_cast<std::size_t>(h));
    if (!memory) return QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    std::uint8_t* bits = memory.release();
    // The last copy of the picture (an image sharing its pixels included) hands the memory back.
    return QImage(bits, w, h, static_cast<qsizetype>(bytesPerLine), QImage::Format_ARGB32_Premultiplied,
                  cg::releasePixelMemory, bits);
}

struct Record {
    std::weak_ptr<const ns::Object> identity;
    cg::AffineTransform world;  // layer points to frame pixels
    cg::Rect bounds;
    double opacity = 1;
    cg::Rect clip;  // frame pixels, what ancestors leave visible
    cg::Rect box;   // frame pixels covered by the layer itself, clipped
    std::uint64_t change = 0;
    std::uint64_t look = 0;     // the layer's appearance count
    std::uint64_t content = 0;  // its content version
    // With a mask: where the mask may paint (frame pixels, clipped), its placement and its changes.
    bool masked = false;
    cg::Rect maskBox;
    cg::AffineTransform maskWorld;
    std::uint64_t maskChange = 0;
};

// Whether the two records are of one living layer, placed, faded and clipped alike.
bool samePlace(const Record& a, const Record& b) {
    return a.world == b.world && a.bounds == b.bounds && a.opacity == b.opacity && a.clip == b.clip &&
           !a.identity.owner_before(b.identity) && !b.identity.owner_before(a.identity) && !a.identity.expired();
}

bool sameState(const Record& a, const Record& b) {
    return samePlace(a, b) && a.change == b.change && a.masked == b.masked && a.maskBox == b.maskBox &&
           a.maskWorld == b.maskWorld && a.maskChange == b.maskChange;
}

// Whether the two records differ at most in the layer's drawn content.
bool sameButContent(const Record& a, const Record& b) {
    return samePlace(a, b) && a.look == b.look && !a.masked && !b.masked;
}

QTransform qt(const cg::AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }
QRectF qt(const cg::Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

QColor qt(const cg::Color& c) {
    auto v = c.rgba();
    return QColor::fromRgbF(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                            static_cast<float>(v[3]));
}

QImage::Format qtFormat(cg::PixelFormat f) {
    switch (f) {
        case cg::PixelFormat::RGBAPremultiplied: return QImage::Format_RGBA8888_Premultiplied;
        case cg::PixelFormat::XRGB: return QImage::Format_RGB32;
        case cg::PixelFormat::ARGBPremultiplied: return QImage::Format_ARGB32_Premultiplied;
    }
    return QImage::Format_ARGB32_Premultiplied;
}

cg::AffineTransform toSuperlayer(const Layer& l, const PresentationState& p) {
    double ax = p.bounds.origin.x + l.anchorPoint().x * p.bounds.size.width;
    double ay = p.bounds.origin.y + l.anchorPoint().y * p.bounds.size.height;
    return cg::concat(cg::concat(cg::AffineTransform::makeTranslation(-ax, -ay), p.transform),
                      cg::AffineTransform::makeTranslation(p.position.x, p.position.y));
}

QRectF gravityRect(ContentsGravity g, const cg::Rect& b, double iw, double ih) {
    QRectF r = qt(b);
    double bw = b.size.width, bh = b.size.height;
    switch (g) {
        case ContentsGravity::Resize: return r;
        case ContentsGravity::ResizeAspect:
        case ContentsGravity::ResizeAspectFill: {
            double s = g == ContentsGravity::ResizeAspect ? std::min(bw / iw, bh / ih) : std::max(bw / iw, bh / ih);
            double w = iw * s, h = ih * s;
            return QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
        }
        default: break;
    }
    double x = r.center().x() - iw / 2, y = r.center().y() - ih / 2;
    switch (g) {
        case ContentsGravity::Top: y = r.top(); break;
        case ContentsGravity::Bottom: y = r.bottom() - ih; break;
        case ContentsGravity::Left: x = r.left(); break;
        case ContentsGravity::Right: x = r.right() - iw; break;
        case ContentsGravity::TopLeft: x = r.left(); y = r.top(); break;
        case ContentsGravity::TopRight: x = r.right() - iw; y = r.top(); break;
        case ContentsGravity::BottomLeft: x = r.left(); y = r.bottom() - ih; break;
        case ContentsGravity::BottomRight: x = r.right() - iw; y = r.bottom() - ih; break;
        default: break;
    }
    return QRectF(x, y, iw, ih);
}

// A mask tree's changes: the mask and its sublayers belong to no tree the walk visits.
std::uint64_t treeChange(const Layer& layer) {
    std::uint64_t sum = layer.changeCount() + layer.contentVersion();
    for (auto& s : layer.sublayers()) sum += treeChange(*s);
    return sum;
}

// Draws and lays out a mask tree before it is read, as the walk does for the layers it visits.
void prepareMaskTree(Layer& layer) {
    layer.layoutIfNeeded();
    layer.displayIfNeeded();
    auto subs = layer.sublayers();
    for (auto& s : subs) prepareMaskTree(*s);
}

// The frame pixels a mask tree may cover.
cg::Rect maskExtent(const Layer& layer, const cg::AffineTransform& world, double time) {
    if (layer.isHidden()) return cg::Rect::null();
    cg::Rect box = cg::apply(world, layer.presentationAt(time).bounds);
    if (layer.masksToBounds()) return box;
    for (auto& s : layer.sublayers())
        box = box.unionWith(maskExtent(*s, cg::concat(toSuperlayer(*s, s->presentationAt(time)), world), time));
    return box;
}

// The frame pixels a layer paints itself (not its sublayers), before clipping by its ancestors: its bounds,
// and unless it clips to them, contents placed past them, drawing that reaches above and below them and a
// shape reaching out of them.
cg::Rect ownCoverage(const Layer& layer, const cg::Rect& bounds, const cg::AffineTransform& world) {
    cg::Rect box = cg::apply(world, bounds);
    if (layer.masksToBounds()) return box;
    if (layer.drawnOverflow() > 0) box = box.unionWith(cg::apply(world, bounds.insetBy(0, -layer.drawnOverflow())));
    if (auto img = layer.contents()) {
        const double s = layer.contentsScale();
        const QRectF placed = gravityRect(layer.contentsGravity(), bounds, img->width() / s, img->height() / s);
        box = box.unionWith(cg::apply(world, cg::Rect(placed.x(), placed.y(), placed.width(), placed.height())));
    }
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer); shape && !shape->path().isEmpty()) {
        // Smoothed edges reach a pixel further.
        box = box.unionWith(cg::apply(world, shape->path().boundingBox()).insetBy(-1, -1));
    }
    return box;
}

// What a layer paints inside its bounds, below its sublayers: background, contents, drawn content and shape.
void paintContent(QPainter& painter, Layer& layer, const cg::Rect& bounds, double radius) {
    QRectF b = qt(bounds);
    if (auto bg = layer.backgroundColor(); bg && bg->alpha() > 0) {
        if (radius > 0) {
            QPainterPath rounded;
            rounded.addRoundedRect(b, radius, radius);
            painter.fillPath(rounded, qt(*bg));
        } else {
            painter.fillRect(b, qt(*bg));
        }
    }
    if (auto img = layer.contents()) {
        QImage q(img->bytes(), static_cast<int>(img->width()), static_cast<int>(img->height()),
                 static_cast<qsizetype>(img->bytesPerRow()), qtFormat(img->pixelFormat()));
        double s = layer.contentsScale();
        painter.drawImage(gravityRect(layer.contentsGravity(), bounds, img->width() / s, img->height() / s), q);
    }
    if (const Layer::Backing* bk = layer.backing()) {
        QImage q(reinterpret_cast<const uchar*>(bk->pixels.data()), bk->width, bk->height, bk->width * 4,
                 QImage::Format_ARGB32_Premultiplied);
        const cg::Rect drawnFor(bk->bounds.origin.x, bk->bounds.origin.y, bk->width / bk->scale,
                                bk->height / bk->scale);
        // Drawing kept from before the bounds moved or shrank shows only inside the area it may draw in now:
        // what lies outside belongs to no part of the layer any more, and no repaint of it would clear it.
        const cg::Rect shown =
            drawnFor.intersection(layer.masksToBounds() ? bounds : bounds.insetBy(0, -layer.drawnOverflow()));
        if (shown == drawnFor) {
            painter.drawImage(qt(drawnFor), q);
        } else if (!shown.isNull() && !shown.isEmpty()) {
            const QRectF source((shown.origin.x - drawnFor.origin.x) * bk->scale,
                                (shown.origin.y - drawnFor.origin.y) * bk->scale, shown.size.width * bk->scale,
                                shown.size.height * bk->scale);
            painter.drawImage(qt(shown), q, source);
        }
    }
    if (auto* shape = dynamic_cast<ShapeLayer*>(&layer)) {
        if (auto fill = shape->fillColor(); fill && fill->alpha() > 0 && !shape->path().isEmpty()) {
            QPainterPath path;
            cg::appendPath(path, shape->path());
            path.setFillRule(shape->fillRule() == cg::FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillPath(path, qt(*fill));
            painter.restore();
        }
    }
}

// Paints a mask tree; only the alpha of the result counts.
void paintMaskTree(QPainter& painter, Layer& layer, const QTransform& world, double opacity, double time) {
    if (layer.isHidden()) return;
    PresentationState p = layer.presentationAt(time);
    opacity *= p.opacity;
    if (opacity <= 0) return;
    painter.save();
    painter.setTransform(world);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    double radius = layer.cornerRadius();
    if (layer.masksToBounds()) {
        QPainterPath clip;
        if (radius > 0) clip.addRoundedRect(qt(p.bounds), radius, radius);
        else clip.addRect(qt(p.bounds));
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    paintContent(painter, layer, p.bounds, radius);
    for (auto& s : layer.sublayers())
        paintMaskTree(painter, *s, qt(toSuperlayer(*s, s->presentationAt(time))) * world, opacity, time);
    painter.restore();
}

}  // namespace

struct Compositor::Impl {
    LayerPtr root;
    cg::Size size{0, 0};
    double scale = 1;
    QImage frame;
    bool fullRepaint = true;
    bool transparent = false;
    std::unordered_map<const Layer*, Record> last;
    std::unordered_map<const Layer*, Record> now;
    std::size_t drawn = 0;
    bool animating = false;
    std::vector<std::weak_ptr<ns::Object>> animated;
    // What a layer under a transition showed when the transition began: frame pixels, where they lay and
    // the layer's placement then.
    struct Snapshot {
        std::weak_ptr<const Animation> transition;
        QImage pixels;
        QPoint origin;
        cg::AffineTransform world;
    };
    std::unordered_map<const Layer*, Snapshot> snapshots;
    std::unordered_map<const Layer*, Snapshot> nextSnapshots;
    // This frame's live content of each layer under a transition, composed once for every band.
    std::unordered_map<const Layer*, QImage> transitionContent;
    QRegion damage;
    double time = 0;

    void addDamage(const cg::Rect& r) {
        if (r.isNull() || r.isEmpty()) return;
        cg::Rect i = r.integral();
        damage += QRect(static_cast<int>(i.origin.x), static_cast<int>(i.origin.y), static_cast<int>(i.size.width),
                        static_cast<int>(i.size.height));
    }

    void walk(Layer& layer, const cg::AffineTransform& parentWorld, double parentOpacity, const cg::Rect& clip) {
        if (layer.isHidden()) return;
        if (layer.needsDisplay()) {
            layer.displayIfNeeded();
            ++drawn;
        }
        PresentationState p = layer.presentationAt(time);
        if (layer.hasAnimations()) {
            animating = true;
            animated.push_back(layer.weak_from_this());
        }
        double opacity = parentOpacity * p.opacity;
        if (opacity <= 0) return;
        Record rec;
        rec.identity = layer.weak_from_this();
        // The root is shown in its own coordinates: the frame is its bounds, wherever it sits.
        cg::AffineTransform local = &layer == root.get()
                                        ? cg::AffineTransform::makeTranslation(-p.bounds.origin.x, -p.bounds.origin.y)
                                        : toSuperlayer(layer, p);
        rec.world = cg::concat(local, parentWorld);
        rec.bounds = p.bounds;
        rec.opacity = opacity;
        rec.clip = clip;
        rec.box = ownCoverage(layer, p.bounds, rec.world).intersection(clip);
        if (auto* tiled = dynamic_cast<TiledLayer*>(&layer)) {
            if (!rec.box.isNull() && !rec.box.isEmpty()) {
                cg::Rect visible = cg::apply(cg::invert(rec.world), rec.box).intersection(p.bounds);
                double ppp = std::sqrt(std::fabs(rec.world.a * rec.world.d - rec.world.b * rec.world.c));
                tiled->requestTiles(visible, ppp);
            }
        }
        rec.change = layer.changeCount();
        rec.look = layer.appearanceCount();
        rec.content = layer.contentVersion();
        cg::Rect childClip = clip;
        if (const LayerPtr& mask = layer.mask()) {
            prepareMaskTree(*mask);
            if (mask->hasAnimations()) {
                animating = true;
                animated.push_back(mask->weak_from_this());
            }
            rec.masked = true;
            rec.maskWorld = cg::concat(toSuperlayer(*mask, mask->presentationAt(time)), rec.world);
            rec.maskBox = maskExtent(*mask, rec.maskWorld, time).intersection(clip);
            rec.maskChange = treeChange(*mask);
            rec.box = rec.box.intersection(rec.maskBox);
            childClip = rec.maskBox.isNull() ? cg::Rect(0, 0, 0, 0) : rec.maskBox;
        }
        auto old = last.find(&layer);
        const Record* shownBefore = old == last.end() ? nullptr : &old->second;
        if (TransitionPtr transition = layer.hasAnimations() ? runningTransition(layer, time) : nullptr) {
            keepSnapshot(layer, transition, shownBefore, rec);
        } else if (!snapshots.empty() && snapshots.count(&layer)) {
            // A transition over by now, though not yet removed: its last picture must not linger.
            addDamage(rec.box);
            if (shownBefore) addDamage(shownBefore->box);
        }
        if (old == last.end()) {
            addDamage(rec.box);
            addDamage(rec.maskBox);
        } else {
            if (!sameState(old->second, rec)) {
                const cg::Rect repainted = repaintedArea(layer, old->second, rec);
                if (!repainted.isNull()) {
                    addDamage(repainted);
                } else {
                    // A changed mask may uncover or hide sublayers anywhere it reaches.
                    addDamage(old->second.box);
                    addDamage(old->second.maskBox);
                    addDamage(rec.box);
                    addDamage(rec.maskBox);
                }
            }
            last.erase(old);
        }
        if (layer.masksToBounds()) {
            cg::Rect own = rec.box.isNull() ? cg::Rect(0, 0, 0, 0) : rec.box;
            childClip = childClip.intersection(own);
            if (childClip.isNull()) childClip = cg::Rect(0, 0, 0, 0);
        }
        auto world = rec.world;
        now[&layer] = std::move(rec);
        auto subs = layer.sublayers();  // a copy: display and layout may not change the tree under us
        for (auto& s : subs) walk(*s, world, opacity, childClip);
    }

    // The frame pixels that changed when only part of the layer's content was repainted since the last
    // frame; null when more changed, or an unknown part.
    static cg::Rect repaintedArea(const Layer& layer, const Record& before, const Record& now) {
        if (!sameButContent(before, now)) return cg::Rect::null();
        const cg::Rect area = layer.contentChangedSince(before.content);
        if (area.isNull()) return area;
        if (area.isEmpty()) return cg::Rect(0, 0, 0, 0);
        // Scaled or turned pixels are smoothed into their neighbours.
        const cg::Rect pixels = cg::apply(now.world, area).insetBy(-2, -2).intersection(now.box);
        return pixels.isNull() ? cg::Rect(0, 0, 0, 0) : pixels;
    }

    // The first frame of a transition takes what the previous frame showed of the layer, before anything is
    // painted over it; every frame of it repaints the layer's area, old and new, as the pictures move.
    void keepSnapshot(const Layer& layer, const TransitionPtr& transition, const Record* old, const Record& rec) {
        Snapshot snapshot;
        auto kept = snapshots.find(&layer);
        if (kept != snapshots.end() && kept->second.transition.lock() == transition) {
            snapshot = std::move(kept->second);
        } else {
            snapshot.transition = transition;
            if (old && !old->box.isNull()) {
                QRect area = QRectF(qt(old->box)).toAlignedRect() & frame.rect();
                snapshot.pixels = frame.copy(area);
                snapshot.origin = area.topLeft();
                snapshot.world = old->world;
            }
        }
        nextSnapshots[&layer] = std::move(snapshot);
        addDamage(rec.box);
        if (old) addDamage(old->box);
    }

    // The layer and its sublayers at full strength on a surface covering `area` (frame pixels), cut by the
    // layer's mask.
    QImage composeGroup(Layer& layer, const Record& rec, const QRect& area) {
        QImage group(area.size(), QImage::Format_ARGB32_Premultiplied);
        group.fill(Qt::transparent);
        {
            QPainter inner(&group);
            paintLayer(inner, layer, rec, area, rec.opacity, -area.topLeft());
        }
        if (rec.masked) {
            QImage alpha(area.size(), QImage::Format_ARGB32_Premultiplied);
            alpha.fill(Qt::transparent);
            {
                QPainter maskPainter(&alpha);
                paintMaskTree(maskPainter, *layer.mask(),
                              qt(rec.maskWorld) * QTransform::fromTranslate(-area.left(), -area.top()), 1.0, time);
            }
            QPainter cut(&group);
            cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            cut.drawImage(0, 0, alpha);
        }
        return group;
    }

    // A layer under a transition: the old picture and the live content, each moved and faded as the
    // transition has them now, inside the layer's bounds.
    void paintTransition(QPainter& painter, Layer& layer, const Record& rec, const Snapshot& snapshot,
                         const Transition& transition, double base, QPoint shift) {
        if (rec.box.isNull() || rec.box.isEmpty()) return;  // clipped away by its ancestors
        QRect area = QRectF(qt(rec.box)).toAlignedRect();
        if (area.isEmpty()) return;
        auto content = transitionContent.find(&layer);
        if (content == transitionContent.end())
            content = transitionContent.emplace(&layer, composeGroup(layer, rec, area)).first;
        const TransitionFrame f = transition.frameAt(time, rec.bounds.size);
        // Frame pixels placed by `from` go back to the layer's points, move by the offset, and come out where
        // the layer lies now.
        auto moved = [&](const cg::AffineTransform& from, cg::Point offset) {
            cg::AffineTransform t = cg::concat(cg::invert(from), cg::AffineTransform::makeTranslation(offset.x, offset.y));
            return qt(cg::concat(t, rec.world)) * QTransform::fromTranslate(shift.x(), shift.y());
        };
        auto drawOld = [&] {
            if (snapshot.pixels.isNull() || f.oldOpacity <= 0) return;
            painter.setTransform(moved(snapshot.world, f.oldOffset));
            painter.setOpacity(f.oldOpacity);
            painter.drawImage(snapshot.origin, snapshot.pixels);
        };
        auto drawNew = [&] {
            painter.setTransform(moved(rec.world, f.newOffset));
            painter.setOpacity(base > 0 ? std::min(1.0, rec.opacity / base) : 0);
            painter.drawImage(area.topLeft(), content->second);
        };
        painter.save();
        painter.setTransform(qt(rec.world) * QTransform::fromTranslate(shift.x(), shift.y()));
        painter.setClipRect(qt(rec.bounds), Qt::IntersectClip);
        if (f.oldOnTop) {
            drawNew();
            drawOld();
        } else {
            drawOld();
            drawNew();
        }
        painter.restore();
    }

    // `base` is the opacity already applied by a group this layer is painted into (1 on the frame itself).
    void paint(QPainter& painter, Layer& layer, const QRect& damageBox, double base = 1, QPoint shift = {}) {
        auto it = last.find(&layer);  // this frame's records (swapped in before painting)
        if (it == last.end()) return;
        const Record& rec = it->second;
        double own = layer.presentationAt(time).opacity;
        if (rec.masked && (rec.maskBox.isNull() || base <= 0)) return;  // nothing of it can show
        if (auto snapshot = snapshots.find(&layer); snapshot != snapshots.end()) {
            if (auto transition = std::static_pointer_cast<const Transition>(snapshot->second.transition.lock())) {
                paintTransition(painter, layer, rec, snapshot->second, *transition, base, shift);
                return;
            }
        }
        if (rec.masked || (own < 1 && !layer.sublayers().empty() && base > 0 && !rec.box.isNull())) {
            // Group opacity: the layer and its sublayers are composed at full strength first, then laid down
            // together, so overlapping sublayers do not show through each other. A mask cuts the group.
            QRect area;
            if (rec.masked) {
                area = QRectF(qt(rec.maskBox)).toAlignedRect() & damageBox;
                if (area.isEmpty()) return;
            } else {
                area = QRectF(qt(rec.box)).toAlignedRect() & damageBox;
                if (layer.masksToBounds() ? area.isEmpty() : damageBox.isEmpty()) return;
                if (!layer.masksToBounds()) area = damageBox;  // sublayers may reach outside the layer
            }
            QImage group = composeGroup(layer, rec, area);
            painter.save();
            painter.resetTransform();
            painter.setOpacity(rec.opacity / base);
            painter.drawImage(area.topLeft() + shift, group);
            painter.restore();
            return;
        }
        paintLayer(painter, layer, rec, damageBox, base, shift);
    }

    // Paints one layer and its sublayers; `shift` moves frame pixels into the painter's device (a group's
    // surface starts at the group's corner).
    void paintLayer(QPainter& painter, Layer& layer, const Record& rec, const QRect& damageBox, double base,
                    QPoint shift) {
        bool maskChildren = layer.masksToBounds();
        bool intersectsDamage = rec.box.isNull() ? false
                                                 : QRectF(qt(rec.box)).intersects(QRectF(damageBox));
        if (maskChildren && !intersectsDamage) return;
        painter.save();
        QTransform world = qt(rec.world);
        if (!shift.isNull()) world *= QTransform::fromTranslate(shift.x(), shift.y());
        painter.setTransform(world);
        painter.setOpacity(base > 0 ? std::min(1.0, rec.opacity / base) : 0);
        QRectF b = qt(rec.bounds);
        double radius = layer.cornerRadius();
        QPainterPath rounded;
        if (radius > 0) rounded.addRoundedRect(b, radius, radius);
        if (maskChildren) {
            if (radius > 0) painter.setClipPath(rounded, Qt::IntersectClip);
            else painter.setClipRect(b, Qt::IntersectClip);
        }
        bool plain = rec.world.b == 0 && rec.world.c == 0 && rec.world.a == std::round(rec.world.a) &&
                     rec.world.d == std::round(rec.world.d);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !plain);
        painter.setRenderHint(QPainter::Antialiasing, radius > 0 || !plain);
        if (intersectsDamage) {
            paintContent(painter, layer, rec.bounds, radius);
            if (auto* tiled = dynamic_cast<TiledLayer*>(&layer)) {
                cg::Rect area = cg::apply(cg::invert(rec.world),
                                          cg::Rect(damageBox.x(), damageBox.y(), damageBox.width(),
                                                   damageBox.height()));
                tiled->forEachTile(area, [&](const TiledLayer::TileView& t) {
                    QImage q(reinterpret_cast<const uchar*>(t.pixels), t.width, t.height, t.width * 4,
                             QImage::Format_ARGB32_Premultiplied);
                    painter.drawImage(qt(t.rect), q);
                });
            }
        }
        for (auto& s : layer.sublayers()) paint(painter, *s, damageBox, base, shift);
        if (intersectsDamage && layer.borderWidth() > 0) {
            double w = layer.borderWidth();
            QRectF inner = b.adjusted(w / 2, w / 2, -w / 2, -w / 2);
            QPen pen(qt(layer.borderColor()), w);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (radius > 0) painter.drawRoundedRect(inner, std::max(0.0, radius - w / 2), std::max(0.0, radius - w / 2));
            else painter.drawRect(inner);
        }
        painter.restore();
    }
};

Compositor::Compositor() : impl_(std::make_unique<Impl>()) {}
Compositor::~Compositor() = default;

void Compositor::setRootLayer(LayerPtr root) {
    impl_->root = std::move(root);
    impl_->fullRepaint = true;
}

LayerPtr Compositor::rootLayer() const { return impl_->root; }

void Compositor::setSize(cg::Size points, double scale) {
    if (points == impl_->size && scale == impl_->scale) return;
    impl_->size = points;
    impl_->scale = scale > 0 ? scale : 1;
    int w = std::max(0, static_cast<int>(std::lround(points.width * impl_->scale)));
    int h = std::max(0, static_cast<int>(std::lround(points.height * impl_->scale)));
    impl_->frame = compositorFrameImage(w, h);
    impl_->frame.fill(impl_->transparent ? Qt::transparent : Qt::black);
    impl_->fullRepaint = true;
}

void Compositor::setClearsToTransparent(bool transparent) {
    if (transparent == impl_->transparent) return;
    impl_->transparent = transparent;
    impl_->fullRepaint = true;
}

bool Compositor::clearsToTransparent() const { return impl_->transparent; }

cg::Size Compositor::size() const { return impl_->size; }
double Compositor::scale() const { return impl_->scale; }
void Compositor::invalidate() { impl_->fullRepaint = true; }

cg::Rect Compositor::render(double time) {
    Impl& d = *impl_;
    d.time = time;
    d.drawn = 0;
    d.animating = false;
    d.animated.clear();
    d.damage = QRegion();
    d.now.clear();
    d.nextSnapshots.clear();
    d.transitionContent.clear();
    if (d.frame.isNull()) return cg::Rect::null();
    cg::Rect frameRect(0, 0, d.frame.width(), d.frame.height());
    if (d.root) {
        d.root->layoutIfNeeded();
        d.walk(*d.root, cg::AffineTransform::makeScale(d.scale, d.scale), 1.0, frameRect);
    }
    for (auto& [layer, rec] : d.last) d.addDamage(rec.box);  // layers gone or hidden since the last frame
    d.last.swap(d.now);
    d.snapshots.swap(d.nextSnapshots);
    if (d.fullRepaint) {
        d.damage = QRegion(0, 0, d.frame.width(), d.frame.height());
        d.fullRepaint = false;
    }
    d.damage &= QRect(0, 0, d.frame.width(), d.frame.height());
    cg::Rect result = cg::Rect::null();
    if (!d.damage.isEmpty()) {
        QPainter painter(&d.frame);
        QRect box = d.damage.boundingRect();
        // Bands of few rows: the raster engine hands larger fills to its thread pool, whose hand-offs cost far
        // more than they save for a frame's worth of small layers, above all on a busy machine.
        constexpr int kBand = 60;
        // Bands lie on a grid of the frame, as a full repaint has them: the raster engine's smoothing of turned
        // images starts afresh at each band, and must start where it did for the pixels around.
        for (int y = box.top() - box.top() % kBand; y <= box.bottom(); y += kBand) {
            QRect band(box.left(), y, box.width(), std::min(kBand, box.bottom() + 1 - y));
            QRegion area = d.damage & band;
            if (area.isEmpty()) continue;
            painter.setClipRegion(area);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : area) painter.fillRect(r, d.transparent ? Qt::transparent : Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (d.root && d.last.count(d.root.get())) d.paint(painter, *d.root, area.boundingRect());
        }
        result = cg::Rect(box.x(), box.y(), box.width(), box.height());
    }
    d.transitionContent.clear();
    for (auto& w : d.animated)
        if (auto l = std::static_pointer_cast<Layer>(w.lock())) l->finishAnimationsDueAt(time);
    return result;
}

int Compositor::pixelWidth() const { return impl_->frame.width(); }
int Compositor::pixelHeight() const { return impl_->frame.height(); }
const std::uint32_t* Compositor::pixels() const {
    return reinterpret_cast<const std::uint32_t*>(impl_->frame.constBits());
}

cg::ImagePtr Compositor::image() const { return cg::imageSharingPixels(impl_->frame); }

std::size_t Compositor::layersDrawnLastFrame() const { return impl_->drawn; }
bool Compositor::isAnimating() const { return impl_->animating; }

}  // namespace ca
