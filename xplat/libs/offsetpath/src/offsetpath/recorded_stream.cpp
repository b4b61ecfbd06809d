/*
 * Turns each stream call into one record appended to a vector, with a kind that says which call it
 * was. PlayTo walks the records in order and makes the matching call on another stream. Playing
 * leaves the records in place, so they can be played again, and later calls are added behind them.
 */
#include "xplat/libs/offsetpath/src/offsetpath/recorded_stream.h"

namespace offsetpath {

void TRecordedStream::BeginFill() { calls.push_back({StreamCall::kBeginFill, {}, 0, 0}); }
void TRecordedStream::EndFill() { calls.push_back({StreamCall::kEndFill, {}, 0, 0}); }
void TRecordedStream::BeginPath(double x, double y) { calls.push_back({StreamCall::kBeginPath, {{x, y}}, 0, 0}); }
// The record holds the tag before the closed flag, the reverse of the parameter order.
void TRecordedStream::EndPath(int closed, long tag) { calls.push_back({StreamCall::kEndPath, {}, tag, closed}); }
void TRecordedStream::Lineto(double x, double y, long tag) { calls.push_back({StreamCall::kLine, {{x, y}}, tag, 0}); }

void TRecordedStream::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) {
    calls.push_back({StreamCall::kCurve, {{x1, y1}, {x2, y2}, {x3, y3}}, tag, 0});
}

void TRecordedStream::PlayTo(TGeometryStream* stream) const {
    for (const StreamCall& c : calls) {
        switch (c.kind) {
            case StreamCall::kBeginFill: stream->BeginFill(); break;
            case StreamCall::kEndFill: stream->EndFill(); break;
            case StreamCall::kBeginPath: stream->BeginPath(c.p[0].x, c.p[0].y); break;
            case StreamCall::kEndPath: stream->EndPath(c.closed, c.tag); break;
            case StreamCall::kLine: stream->Lineto(c.p[0].x, c.p[0].y, c.tag); break;
            case StreamCall::kCurve:
                stream->Curveto(c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y, c.tag);
                break;
        }
    }
}

}  // namespace offsetpath
