// The header's side of the share dialog, the e-mail settings panel and the share sheet: the places where the
// header hands over to them. The share dialog fills these in; until it does, the share button, the panel
// broadcast, a new layout and a rotation leave sharing alone.

#include "app/Classes/view/nav/header/nav_sketch_header_view.h"

void NavSketchHeaderView::openShareDialogFromShareButton() {}

void NavSketchHeaderView::hideSharePanelsForBroadcast() {}

void NavSketchHeaderView::shareLayoutDidChange() {}

void NavSketchHeaderView::shareDidRotate() {}
