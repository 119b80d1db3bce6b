#pragma once
// The sliders of the program's windows, one class per look; each installs its own
// cell (ZTSliderCell.h) when it is made, so whoever builds a window only picks the
// class. cellClass() makes a fresh cell of that look.
#include "controls/Slider.h"
#include "controls/ZTSliderCell.h"

#define ZT_SLIDER_CLASS(Name, Cell)                                                   \
    class Name : public Slider {                                                      \
    public:                                                                           \
        explicit Name(QWidget* parent = nullptr) : Slider(cellClass(), parent) {}     \
        static std::unique_ptr<SliderCell> cellClass() { return std::make_unique<Cell>(); } \
    };

ZT_SLIDER_CLASS(ZTSlider, ZTSliderCell)
ZT_SLIDER_CLASS(ZTMovieSlider, ZTMovieSliderCell)
ZT_SLIDER_CLASS(ZTHUDSlider, ZTHUDSliderCell)
ZT_SLIDER_CLASS(ZTRemoteSlider, ZTRemoteSliderCell)
ZT_SLIDER_CLASS(ZTDarkHUDSlider, ZTDarkHUDSliderCell)
ZT_SLIDER_CLASS(ZTMovieSmallSlider, ZTMovieSmallSliderCell)
ZT_SLIDER_CLASS(ZTWHTSlider, ZTWHTSliderCell)

#undef ZT_SLIDER_CLASS

// The standard and graphite looks have no slider class of their own: a window that
// wants them installs the cell in a plain slider.
template <class Cell>
std::unique_ptr<Slider> makeSliderWithCell(QWidget* parent = nullptr) {
    auto slider = std::make_unique<Slider>(parent);
    auto cell = std::make_unique<Cell>();
    cell->copySettingsFrom(*slider->cell());
    slider->setCell(std::move(cell));
    return slider;
}
