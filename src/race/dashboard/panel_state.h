// Dashboard slots, shown values and the dial.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gfx/gfx.h"

namespace dravo::race {

// Which part of the screen a dashboard element belongs to. On a picture
// wider than 4:3 the side elements move out with the screen's edges (by
// PanelState::SideShift); the middle ones stay.
enum class PanelAnchor : uint8_t { Middle, Left, Right };

// What one slot shows: rectangle, texture rectangle and colour.
// Dashboard coordinates: (0, 0) at the screen centre, x right, y up; v grows
// downward in the image. The rectangle is the 4:3 one; `Anchor` moves it
// sideways on a wider picture.
struct PanelQuad {
  float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  float U1 = 0, U2 = 0, VTop = 0, VBottom = 0;
  uint32_t Colour = 0;  // 0x00RRGGBB: tints the texture
  PanelAnchor Anchor = PanelAnchor::Middle;
};

struct PanelState {
  static constexpr int SlotCount = 19;
  static constexpr int VerticesPerQuad = 6;
  static constexpr int AnalogVertexCount = 9;
  static constexpr int NeedleFirstVertex = 6;

  // CPU copies of the two dashboard buffers, laid out for 4:3; every write
  // is also uploaded to the device's buffers when they exist, there moved
  // sideways by its anchor and SideShift.
  std::array<gfx::WorldVertex, SlotCount * VerticesPerQuad> TextQuads{};
  std::array<PanelAnchor, SlotCount> SlotAnchors{};
  std::array<gfx::WorldVertex, AnalogVertexCount> AnalogVertices{};  // the dial: left
  // How far (dashboard units) the left elements move left and the right ones
  // right: 0 up to 4:3 (render/frame.h, DashboardSideShift).
  float SideShift = 0;

  int32_t LastSeconds = -1;  // last whole second the time display showed
  int32_t LastSpeed = 1;     // last speed (full panel) or engine value (compact panel)
  bool QuitShown = false;    // the quit message occupies the frame-rate slots

  // Where the needle turns on the dial (its angle is the physics' NeedleAngle).
  gfx::Matrix NeedlePivot{};

  // The start hint ("<gear-up key>: FIRST GEAR", or the controller's gear-up
  // button when the accelerator is held on the controller only), one quad
  // per character that has ink; spelled when the panel is set up and again
  // when the player's hand moves between keyboard and controller.
  static constexpr int StartHintCapacity = 17;
  std::array<gfx::WorldVertex, StartHintCapacity * VerticesPerQuad> StartHintQuads{};
  int StartHintGlyphs = 0;  // quads in use; 0 when the gear-up key has no name to show
  bool StartHintForController = false;  // which one StartHintQuads spell
  // While a replay plays nobody is at the wheel: the start hint's quads and
  // buffer show the playback's label ("REPLAY") instead, always.
  bool ReplayLabel = false;

  // The split time after a checkpoint or the line ("-0.42", "1:23.45 +0.42"),
  // one quad per character with ink, shown for SplitTicksLeft more race ticks.
  static constexpr int SplitCapacity = 16;
  std::array<gfx::WorldVertex, SplitCapacity * VerticesPerQuad> SplitQuads{};
  int SplitGlyphs = 0;
  int32_t SplitTicksLeft = 0;

  // Quads written since the panel was set up (tests check that unchanged values cost nothing).
  int64_t QuadWrites = 0;
};

}  // namespace dravo::race
