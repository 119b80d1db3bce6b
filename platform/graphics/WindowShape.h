#pragma once
// Shaped windows without a compositing manager. A frameless window with a translucent
// background (a pop-over, a HUD panel, a tool-tip bubble) shows its rounded shape only
// where a compositing manager blends it; on a plain X11 desktop the transparent parts
// come out as a black rectangle. On X11 such windows are therefore cut to the shape
// they paint: a mask made from the painted picture's alpha, renewed when the window
// is shown or resized, so they look the same with a compositing manager and without.
class QWidget;

namespace WindowShape {
// Keeps `window` masked to what it paints, on X11 only (elsewhere nothing happens).
void shapeToPainting(QWidget* window);
// Masks the window to what it paints now (tests; after a change of outline).
void updateMask(QWidget* window);
}
