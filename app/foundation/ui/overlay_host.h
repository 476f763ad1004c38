#pragma once

class QWidget;

namespace kelo {

// The widget over which a window's dialogs and floating notice are laid: the nearest
// ancestor of `widget` (itself included) marked with markOverlayHost(), else its window.
QWidget* overlayHostOf(const QWidget* widget);
void markOverlayHost(QWidget* host);

}  // namespace kelo
