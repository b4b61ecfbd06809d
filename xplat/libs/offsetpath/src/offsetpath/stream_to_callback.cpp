/*
 * Hands result geometry to the client as move, line, curve and close calls, mapped back to client
 * coordinates. BeginPath only notes the start; the first segment that is more than a point sends
 * the move, and EndPath sends a close only if a move went out.
 */
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_callback.h"

namespace offsetpath {

TStreamToCallBack::TStreamToCallBack(double inverseScale, double xOffset, double yOffset,
                                     OffsetSegmentCallback segment, OffsetEndCompoundPathCallback endCompoundPath,
                                     void* data)
    : inverseScale_(inverseScale),
      xOffset_(xOffset),
      yOffset_(yOffset),
      segment_(segment),
      endCompoundPath_(endCompoundPath),
      data_(data) {}

void TStreamToCallBack::Send(double x1, double y1, double x2, double y2, double x3, double y3, VNMPointType type) {
    // Values narrow to float only here, so the point tests in Lineto and Curveto compare doubles.
    // Without a callback the calls are dropped, but the path state still advances.
    if (segment_)
        segment_(float(x1), float(y1), float(x2), float(y2), float(x3), float(y3), type, data_);
}

void TStreamToCallBack::SendStart() {
    Send(startX_, startY_, 0, 0, 0, 0, kPointMove);
    pending_ = false;
}

void TStreamToCallBack::BeginPath(double x, double y) {
    startX_ = MapX(x);
    startY_ = MapY(y);
    pending_ = true;
}

void TStreamToCallBack::Lineto(double x, double y, long) {
    double ex = MapX(x), ey = MapY(y);
    if (pending_) {
        // Applies only before the move has gone out; a later line back to the start is sent.
        if (ex == startX_ && ey == startY_) return;
        SendStart();
    }
    Send(ex, ey, 0, 0, 0, 0, kPointLine);
}

void TStreamToCallBack::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long) {
    double ax = MapX(x1), ay = MapY(y1), bx = MapX(x2), by = MapY(y2), cx = MapX(x3), cy = MapY(y3);
    if (pending_) {
        if (ax == startX_ && ay == startY_ && bx == startX_ && by == startY_ && cx == startX_ && cy == startY_) return;
        SendStart();
    }
    Send(ax, ay, bx, by, cx, cy, kPointCurve);
}

void TStreamToCallBack::EndPath(int, long) {
    // The closed argument is ignored: a path that sent something is closed, with its start as the
    // point.
    if (!pending_) Send(startX_, startY_, 0, 0, 0, 0, kPointClose);
    pending_ = true;
}

void TStreamToCallBack::EndFill() {
    if (endCompoundPath_) endCompoundPath_(data_);
    pending_ = true;
}

}  // namespace offsetpath
