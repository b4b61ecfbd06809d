/*
 * Replays a path's elements one by one as the matching QPainterPath calls. Points are passed on
 * unchanged because they were transformed when stored, and whatever the output path already holds
 * stays in front of them.
 */
#include "platform/graphics/qt_path.h"

namespace cg {

void appendPath(QPainterPath& out, const Path& path) {
    for (const PathElement& e : path.elements()) {
        const Point* p = e.points;
        switch (e.type) {
            case PathElementType::MoveToPoint: out.moveTo(p[0].x, p[0].y); break;
            case PathElementType::AddLineToPoint: out.lineTo(p[0].x, p[0].y); break;
            case PathElementType::AddQuadCurveToPoint: out.quadTo(p[0].x, p[0].y, p[1].x, p[1].y); break;
            case PathElementType::AddCurveToPoint:
                out.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case PathElementType::CloseSubpath: out.closeSubpath(); break;
        }
    }
}

}  // namespace cg
