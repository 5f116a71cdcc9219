#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/slots.hpp"

// The colours a new theme starts from when no terminal configuration yields any.
namespace tintra::library::themes {

// Slot name and colour for all 22 slots: plain-dark with a lighter palette-8.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 22> RAMP = {{
    {"background", "#101014"},
    {"foreground", "#e6e6ea"},
    {"cursor-color", "#e6e6ea"},
    {"cursor-text", "#101014"},
    {"selection-background", "#2a2a34"},
    {"selection-foreground", "#e6e6ea"},
    {"palette-0", "#101014"},
    {"palette-1", "#a83232"},
    {"palette-2", "#3f7a3f"},
    {"palette-3", "#a88a3f"},
    {"palette-4", "#3f6a8a"},
    {"palette-5", "#8a3f6a"},
    {"palette-6", "#3f8a8a"},
    {"palette-7", "#b0b0b8"},
    {"palette-8", "#d0d0d8"},
    {"palette-9", "#e06c6c"},
    {"palette-10", "#6cc06c"},
    {"palette-11", "#e0c06c"},
    {"palette-12", "#6c9ce0"},
    {"palette-13", "#e06c9c"},
    {"palette-14", "#6cc0c0"},
    {"palette-15", "#f0f0f8"},
}};

// `RAMP` as a slot map.
core::SlotMap ramp_slots();

}  // namespace tintra::library::themes
