#pragma once
// Whether the kit's screens take their pad or their phone layout. The host says so at set-up from its own
// idiom; until then the kit lays out for a pad, the size of the desktop's window.

namespace assetra::mui {

bool IsPadIdiom();
void SetPadIdiom(bool pad);

}  // namespace assetra::mui
