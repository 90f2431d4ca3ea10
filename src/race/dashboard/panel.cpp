// The dashboard: quads cut out of Font.png written into 19 fixed slots, the
// dial face and the needle out of Analog.png, and the start hint spelled in
// Font.png's letter cells. Each display routine writes only when the value it
// shows has changed.
#include "race/dashboard/panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "platform/input/virtual_keys.h"
#include "race/core/keys.h"
#include "shared/font_sheet.h"
#include "shared/gamepad_layout.h"

namespace dravo::race {

namespace {

namespace slot {
constexpr int Gear = 0, TimeMinutes = 1, TimeColon = 2, TimeTens = 3, TimeSeconds = 4,
              TargetMinutes = 5, TargetColon = 6, TargetTens = 7, TargetSeconds = 8, EngineBar = 9,
              FrameHundreds = 10, FrameTens = 11, FrameUnits = 12, TimeLabel = 13, TargetLabel = 14,
              FrameLabel = 15, SpeedHundreds = 16, SpeedTens = 17, SpeedUnits = 18;
}

constexpr uint32_t TimeColour = 0xAAAA44, GearColour = 0x25DD22, SpeedColour = 0x254422,
                   FrameColour = 0x6666FF, QuitColour = 0xFF7766, DialColour = 0xFFFFFF;

struct PanelRect {
  float X1, X2, Y1, Y2;
};
struct TextureRect {
  float U1, U2, VTop, VBottom;
};

// Where each slot sits on the full panel (with the dial) and on the compact
// one, its colour, and the part of the screen it keeps to on each panel.
struct SlotPlace {
  PanelRect Full, Compact;
  uint32_t Colour;
  PanelAnchor FullAnchor, CompactAnchor;
};
constexpr PanelAnchor L = PanelAnchor::Left, R = PanelAnchor::Right, M = PanelAnchor::Middle;
constexpr SlotPlace Same(PanelRect r, uint32_t colour, PanelAnchor a) { return {r, r, colour, a, a}; }
constexpr PanelRect Right(PanelRect r, float dx) { return {r.X1 + dx, r.X2 + dx, r.Y1, r.Y2}; }

// The race time's digits: minutes, then tens 0.12 and seconds 0.09 further right.
constexpr PanelRect FullMinutes{-0.09f, 0.0f, -0.72f, -0.62f};
constexpr PanelRect CompactMinutes{-0.8f, -0.71f, -0.72f, -0.62f};
constexpr PanelRect FullTens = Right(FullMinutes, 0.12f), CompactTens = Right(CompactMinutes, 0.12f);

// The dial, the gear and the speed keep to the left edge, the target time and
// the frame rate to the right one; the race time sits in the middle of the
// full panel and with the gear at the left of the compact one.
constexpr std::array<SlotPlace, PanelState::SlotCount> SlotPlaces{{
    /* Gear */ {{-0.39f, -0.30f, -0.72f, -0.60f}, {-0.98f, -0.86f, -0.72f, -0.60f}, GearColour, L, L},
    /* TimeMinutes */ {FullMinutes, CompactMinutes, TimeColour, M, L},
    /* TimeColon */ {{0.0f, 0.025f, -0.72f, -0.695f}, {-0.71f, -0.685f, -0.72f, -0.695f}, TimeColour, M, L},
    /* TimeTens */ {FullTens, CompactTens, TimeColour, M, L},
    /* TimeSeconds */ {Right(FullTens, 0.09f), Right(CompactTens, 0.09f), TimeColour, M, L},
    /* TargetMinutes */ Same({0.52f, 0.61f, -0.72f, -0.62f}, TimeColour, R),
    /* TargetColon */ Same({0.61f, 0.635f, -0.72f, -0.695f}, TimeColour, R),
    /* TargetTens */ Same({0.64f, 0.73f, -0.72f, -0.62f}, TimeColour, R),
    /* TargetSeconds */ Same({0.73f, 0.82f, -0.72f, -0.62f}, TimeColour, R),
    /* EngineBar (compact only; grows to the right) */ Same({-0.45f, -0.45f, -0.72f, -0.66f}, GearColour, L),
    /* FrameHundreds */ Same({0.835f, 0.88f, -0.72f, -0.665f}, FrameColour, R),
    /* FrameTens */ Same({0.885f, 0.93f, -0.72f, -0.665f}, FrameColour, R),
    /* FrameUnits */ Same({0.935f, 0.98f, -0.72f, -0.665f}, FrameColour, R),
    /* TimeLabel */ {{-0.045f, 0.155f, -0.61f, -0.58f}, {-0.755f, -0.555f, -0.61f, -0.58f}, TimeColour, M, L},
    /* TargetLabel */ Same({0.54f, 0.8f, -0.61f, -0.58f}, TimeColour, R),
    /* FrameLabel */ Same({0.84f, 0.968f, -0.66f, -0.63f}, FrameColour, R),
    /* SpeedHundreds */ Same({-0.67f, -0.61f, -0.63f, -0.55f}, SpeedColour, L),
    /* SpeedTens */ Same({-0.60f, -0.54f, -0.63f, -0.55f}, SpeedColour, L),
    /* SpeedUnits */ Same({-0.53f, -0.47f, -0.63f, -0.55f}, SpeedColour, L),
}};

// Cut-outs of Font.png besides the glyphs.
constexpr TextureRect TimeLabelTexture{0.0f, 0.34f, 0.54f, 0.69f};
constexpr TextureRect TargetLabelTexture{0.5f, 0.96f, 0.54f, 0.69f};
constexpr TextureRect FrameLabelTexture{0.0f, 0.18f, 0.81f, 0.94f};
constexpr TextureRect QuitTexture{0.25f, 0.8f, 0.79f, 0.98f};
// The quit question covers the screen centre.
constexpr PanelRect QuitRect{-0.3f, 0.3f, -0.06f, 0.06f};
// Before anything is shown every slot holds a blank dot at the centre.
constexpr PanelRect UnusedRect{0.0f, 0.01f, 0.0f, 0.01f};

// The start hint: the gear-up key's name and this tail, one letter cell of
// Font.png per character, centred across the upper middle of the screen (in
// the sky, above the car and clear of the dial, the times and the quit
// question). Cells keep their picture's proportions (dashboard units are
// square on a 4:3 screen) and overlap where they have no ink.
namespace sheet = shared::font_sheet;
constexpr std::string_view StartHintTail = ": FIRST GEAR";
constexpr float StartHintHeight = 0.08f, StartHintTop = 0.42f;
constexpr float StartHintUnitsPerPixel = StartHintHeight / static_cast<float>(sheet::kCellHeight);
constexpr float StartHintWidth = StartHintUnitsPerPixel * static_cast<float>(sheet::kCellWidth);
constexpr float StartHintAdvance = StartHintUnitsPerPixel * static_cast<float>(sheet::kLetterAdvance);
constexpr uint32_t StartHintColour = GearColour;
// The split: a line below the start hint's; blue ahead, orange behind.
constexpr float SplitTop = 0.30f;
constexpr uint32_t SplitAheadColour = 0x3399FF, SplitBehindColour = 0xFF9922, SplitLapColour = 0xEEEEDD;

constexpr size_t LongestKeyName() {
  size_t longest = 0;
  for (const platform::NamedVirtualKey& key : platform::kNamedVirtualKeys)
    longest = std::max(longest, std::string_view(key.name).size());
  return longest;
}
static_assert(LongestKeyName() + StartHintTail.size() <= PanelState::StartHintCapacity);

bool Compact(const Race& race) { return race.settings.SetupPanel; }

int32_t Nearest(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

PanelRect PlaceOf(const Race& race, int slotIndex) {
  const SlotPlace& p = SlotPlaces[static_cast<size_t>(slotIndex)];
  return Compact(race) ? p.Compact : p.Full;
}

PanelAnchor AnchorOf(const Race& race, int slotIndex) {
  const SlotPlace& p = SlotPlaces[static_cast<size_t>(slotIndex)];
  return Compact(race) ? p.CompactAnchor : p.FullAnchor;
}

PanelQuad Quad(PanelRect r, TextureRect t, uint32_t colour, PanelAnchor anchor = PanelAnchor::Middle) {
  return {r.X1, r.X2, r.Y1, r.Y2, t.U1, t.U2, t.VTop, t.VBottom, colour, anchor};
}

// The sideways move of an element anchored at `anchor` (dashboard units).
float ShiftOf(const PanelState& p, PanelAnchor anchor) {
  switch (anchor) {
    case PanelAnchor::Left: return -p.SideShift;
    case PanelAnchor::Right: return p.SideShift;
    case PanelAnchor::Middle: break;
  }
  return 0.0f;
}

TextureRect GlyphTexture(int value) {
  if (value >= 0 && value <= 9) {
    const float u = 0.1017f * static_cast<float>(value);
    return {u, u + 0.085f, 0.01f, 0.23f};
  }
  if (value == glyph::Colon) return {0.013f, 0.04f, 0.42f, 0.47f};
  if (value == glyph::Reverse) return {0.06f, 0.17f, 0.27f, 0.47f};
  return {0.0f, 0.01f, 0.25f, 0.26f};
}

// A slot showing one of its cut-outs at its own place.
void PutLabel(Race& race, int slotIndex, TextureRect t) {
  if (slotIndex < 0 || slotIndex >= PanelState::SlotCount) return;
  WriteQuad(race, slotIndex,
            Quad(PlaceOf(race, slotIndex), t, SlotPlaces[static_cast<size_t>(slotIndex)].Colour,
                 AnchorOf(race, slotIndex)));
}

gfx::WorldVertex PanelVertex(float x, float y, uint32_t colour, float u, float v) {
  return gfx::MakeVertex(x, y, 1.0f, colour, u, v);
}

// The six vertices of `q`: two triangles facing the dashboard's camera.
void QuadVertices(gfx::WorldVertex* v, const PanelQuad& q) {
  v[0] = PanelVertex(q.X2, q.Y1, q.Colour, q.U2, q.VBottom);
  v[1] = PanelVertex(q.X1, q.Y1, q.Colour, q.U1, q.VBottom);
  v[2] = PanelVertex(q.X1, q.Y2, q.Colour, q.U1, q.VTop);
  v[3] = PanelVertex(q.X2, q.Y1, q.Colour, q.U2, q.VBottom);
  v[4] = PanelVertex(q.X1, q.Y2, q.Colour, q.U1, q.VTop);
  v[5] = PanelVertex(q.X2, q.Y2, q.Colour, q.U2, q.VTop);
}

// Lays `text` out in letter cells of `height`, centred across the screen with
// its top at `top`, `colourOf(i)` colouring character i, into `out` (room
// for `capacity` quads). Returns the quads written; -1 when a character has
// no cell (nothing sensible can be shown then).
template <class ColourOf>
int LayOutLetters(std::string_view text, float top, ColourOf colourOf, gfx::WorldVertex* out, int capacity) {
  const float left = -StartHintAdvance * static_cast<float>(text.size()) / 2.0f;
  int glyphs = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const int cell = sheet::CellIndex(text[i]);
    if (cell < 0 || glyphs == capacity) return -1;
    const sheet::UvRect t = sheet::CellUv(cell);
    const float centre = left + StartHintAdvance * (static_cast<float>(i) + 0.5f);
    const float x1 = centre - StartHintWidth / 2.0f;
    const PanelQuad q{x1, x1 + StartHintWidth, top - StartHintHeight, top, t.u1, t.u2, t.vTop, t.vBottom,
                      colourOf(i)};
    QuadVertices(out + glyphs * PanelState::VerticesPerQuad, q);
    ++glyphs;
  }
  return glyphs;
}

// Lays out the start hint's quads for the bound gear-up key (or, for the
// controller, its gear-up button) and uploads them. A key without a name, or
// a name the letter cells cannot spell, gets no hint: better none than a
// wrong one.
void SpellStartHint(Race& race, bool forController) {
  PanelState& p = race.panel;
  p.StartHintGlyphs = 0;
  p.StartHintForController = forController;
  const std::string_view name =
      forController ? shared::PadInputName(shared::PadBindingFor(shared::RaceAction::GearUp).inputs[0])
                    : platform::VirtualKeyName(race.settings.KeyGearUp);
  if (name.empty()) return;
  std::string text;
  for (char c : name) text += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  text += StartHintTail;

  const int glyphs = LayOutLetters(text, StartHintTop, [](size_t) { return StartHintColour; }, p.StartHintQuads.data(),
                                   PanelState::StartHintCapacity);
  if (glyphs < 0) return;
  p.StartHintGlyphs = glyphs;
  auto& g = race.graphics;
  if (g.device && g.StartHintBuffer != 0)
    g.device->UpdateVertexBuffer(
        g.StartHintBuffer, 0,
        std::span<const gfx::WorldVertex>(p.StartHintQuads.data(), glyphs * PanelState::VerticesPerQuad));
}

// Uploads vertices first .. first + count - 1 of the text quads, each moved
// sideways as its slot's anchor asks.
void UploadText(Race& race, int first, int count) {
  auto& g = race.graphics;
  if (!g.device || g.HudTextBuffer == 0) return;
  const PanelState& p = race.panel;
  if (p.SideShift == 0.0f) {
    g.device->UpdateVertexBuffer(g.HudTextBuffer, first,
                                 std::span<const gfx::WorldVertex>(p.TextQuads.data() + first, count));
    return;
  }
  std::array<gfx::WorldVertex, PanelState::SlotCount * PanelState::VerticesPerQuad> moved{};
  for (int i = 0; i < count; ++i) {
    const int v = first + i;
    moved[static_cast<size_t>(i)] = p.TextQuads[static_cast<size_t>(v)];
    moved[static_cast<size_t>(i)].x += ShiftOf(p, p.SlotAnchors[static_cast<size_t>(v / PanelState::VerticesPerQuad)]);
  }
  g.device->UpdateVertexBuffer(g.HudTextBuffer, first, std::span<const gfx::WorldVertex>(moved.data(), count));
}

// Uploads the dial face, moved with the left edge, and the needle (whose
// pivot DrawNeedle moves with it).
void UploadDial(Race& race) {
  auto& g = race.graphics;
  if (!g.device || g.AnalogBuffer == 0) return;
  auto a = race.panel.AnalogVertices;
  for (int i = 0; i < PanelState::NeedleFirstVertex; ++i) a[static_cast<size_t>(i)].x += ShiftOf(race.panel, PanelAnchor::Left);
  g.device->UpdateVertexBuffer(g.AnalogBuffer, 0, a);
}

void BuildDial(Race& race) {
  auto& a = race.panel.AnalogVertices;
  const uint32_t c = DialColour;
  // Dial face: two triangles.
  a[0] = PanelVertex(-1.0f, -0.22f, c, 0.0f, 0.125f);
  a[1] = PanelVertex(-0.4f, -0.22f, c, 1.0f, 0.125f);
  a[2] = PanelVertex(-0.4f, -0.75f, c, 1.0f, 1.0f);
  a[3] = PanelVertex(-1.0f, -0.22f, c, 0.0f, 0.125f);
  a[4] = PanelVertex(-0.4f, -0.75f, c, 1.0f, 1.0f);
  a[5] = PanelVertex(-1.0f, -0.75f, c, 0.0f, 1.0f);
  // Needle: pointing down from its pivot at the origin, the strip v 0..0.125 laid along it.
  a[6] = PanelVertex(-0.016f, 0.02f, c, 0.0f, 0.125f);
  a[7] = PanelVertex(0.016f, 0.02f, c, 0.0f, 0.0f);
  a[8] = PanelVertex(0.0f, -0.25f, c, 1.0f, 0.0625f);
  race.panel.NeedlePivot = gfx::MatrixTranslation(-0.732f, -0.483f, 0.0f);
  UploadDial(race);
}

}  // namespace

void ShowReplayLabel(Race& race, std::string_view text) {
  PanelState& p = race.panel;
  p.ReplayLabel = true;
  const int glyphs = LayOutLetters(text, StartHintTop, [](size_t) { return StartHintColour; }, p.StartHintQuads.data(),
                                   PanelState::StartHintCapacity);
  p.StartHintGlyphs = std::max(glyphs, 0);
  auto& g = race.graphics;
  if (g.device && g.StartHintBuffer != 0 && p.StartHintGlyphs > 0)
    g.device->UpdateVertexBuffer(
        g.StartHintBuffer, 0,
        std::span<const gfx::WorldVertex>(p.StartHintQuads.data(), p.StartHintGlyphs * PanelState::VerticesPerQuad));
}

void WriteQuad(Race& race, int slotIndex, const PanelQuad& q) {
  if (slotIndex < 0 || slotIndex >= PanelState::SlotCount) return;
  const int first = slotIndex * PanelState::VerticesPerQuad;
  QuadVertices(race.panel.TextQuads.data() + first, q);
  race.panel.SlotAnchors[static_cast<size_t>(slotIndex)] = q.Anchor;
  ++race.panel.QuadWrites;
  UploadText(race, first, PanelState::VerticesPerQuad);
}

void SetDashboardSideShift(Race& race, float shift) {
  PanelState& p = race.panel;
  if (p.SideShift == shift) return;
  p.SideShift = shift;
  UploadText(race, 0, PanelState::SlotCount * PanelState::VerticesPerQuad);
  // The dial's vertices are there once the panel is set up (its pivot too).
  if (!Compact(race) && p.AnalogVertices[0].z != 0.0f) UploadDial(race);
}

void PutGlyph(Race& race, int slotIndex, int value) { PutLabel(race, slotIndex, GlyphTexture(value)); }

void PanelInit(Race& race) {
  PanelState& p = race.panel;
  p.LastSpeed = 1;
  race.physics.NeedleAngle = 0;
  p.LastSeconds = -1;
  p.QuitShown = false;

  const PanelQuad unused = Quad(UnusedRect, GlyphTexture(glyph::Blank), TimeColour);
  for (int s = 0; s < PanelState::SlotCount; ++s) WriteQuad(race, s, unused);

  PutGlyph(race, slot::TimeColon, glyph::Colon);
  PutGlyph(race, slot::TargetColon, glyph::Colon);
  PutLabel(race, slot::TimeLabel, TimeLabelTexture);
  PutLabel(race, slot::TargetLabel, TargetLabelTexture);
  PutLabel(race, slot::FrameLabel, FrameLabelTexture);

  if (!Compact(race)) BuildDial(race);
  SpellStartHint(race, false);
}

void ShowGear(Race& race, int gear) { PutGlyph(race, slot::Gear, gear); }

void ShowTime(Race& race) {
  const RaceClock& c = race.clock;
  const int32_t s = (c.LapsLeft < 0 ? c.LapTime : c.TotalTime) / 256;
  if (s == race.panel.LastSeconds) return;
  ShowFrameRate(race);
  race.panel.LastSeconds = s;
  if (!c.TimingStarted) return;  // before the race the digits keep their picture
  PutGlyph(race, slot::TimeMinutes, s / 60);
  PutGlyph(race, slot::TimeTens, (s % 60) / 10);
  PutGlyph(race, slot::TimeSeconds, s % 10);
}

void ShowTimeAtRest(Race& race) {
  const PanelQuad unused = Quad(UnusedRect, GlyphTexture(glyph::Blank), TimeColour);
  for (int s : {slot::TimeMinutes, slot::TimeTens, slot::TimeSeconds}) WriteQuad(race, s, unused);
  race.panel.LastSeconds = -1;
}

void ShowTarget(Race& race) {
  const int32_t target =
      race.track.checkpoints.ChecksLeft >= 1 ? race.settings.ControlTime : race.settings.Record;
  const int32_t t = target / 256;
  PutGlyph(race, slot::TargetMinutes, t / 60);
  PutGlyph(race, slot::TargetTens, (t % 60) / 10);
  PutGlyph(race, slot::TargetSeconds, t % 10);
}

void ShowFrameRate(Race& race) {
  const int32_t frames = race.clock.FrameCount;
  PutGlyph(race, slot::FrameHundreds, frames / 100);
  PutGlyph(race, slot::FrameTens, (frames / 10) % 10);
  PutGlyph(race, slot::FrameUnits, frames % 10);
  race.clock.FrameCount = 0;
  race.panel.QuitShown = false;
}

void ShowSpeed(Race& race) {
  PanelState& p = race.panel;
  if (Compact(race)) {
    const int32_t n = Nearest(static_cast<double>(race.car.EngineSpeed) * 24.0 - 2.0);
    if (n == p.LastSpeed) return;
    p.LastSpeed = n;
    // The bar grows with the engine speed, revealing more of the texture strip.
    PanelRect r = PlaceOf(race, slot::EngineBar);
    r.X2 = static_cast<float>(n) / 25.0f + r.X1;
    const TextureRect t{0.25f, static_cast<float>(n) / 32.0f + 0.25f, 0.35f, 0.49f};
    WriteQuad(race, slot::EngineBar, Quad(r, t, SlotPlaces[slot::EngineBar].Colour, AnchorOf(race, slot::EngineBar)));
    return;
  }
  const int32_t n = Nearest(static_cast<double>(race.car.Speed) * 3600.0);
  if (n == p.LastSpeed) return;
  p.LastSpeed = n;
  PutGlyph(race, slot::SpeedHundreds, n / 100);
  PutGlyph(race, slot::SpeedTens, (n % 100) / 10);
  PutGlyph(race, slot::SpeedUnits, n % 10);
}

void ShowQuitQuestion(Race& race) {
  // Called every frame while the question is open; the quads only change once.
  // The message takes the frame-rate slots: the first shows it, the other two
  // are blanked where the message lies.
  if (race.panel.QuitShown) return;
  WriteQuad(race, slot::FrameHundreds, Quad(QuitRect, QuitTexture, QuitColour));
  const PanelQuad blank = Quad(QuitRect, GlyphTexture(glyph::Blank), QuitColour);
  WriteQuad(race, slot::FrameTens, blank);
  WriteQuad(race, slot::FrameUnits, blank);
  race.panel.QuitShown = true;
}

void DrawNeedle(Race& race) {
  auto& g = race.graphics;
  if (!g.device || g.AnalogBuffer == 0) return;
  // Turn about the needle's own pivot, then move it onto the dial (which
  // keeps to the left edge).
  gfx::Matrix pivot = race.panel.NeedlePivot;
  pivot.m[3][0] += ShiftOf(race.panel, PanelAnchor::Left);
  g.device->SetTransform(gfx::TransformKind::World,
                         gfx::MatrixMultiply(gfx::MatrixRotationZ(race.physics.NeedleAngle), pivot));
  g.device->Draw(gfx::Primitive::TriangleList, g.AnalogBuffer, PanelState::NeedleFirstVertex, 1);
}

void DrawStartHint(Race& race) {
  auto& g = race.graphics;
  if (!g.device || g.StartHintBuffer == 0) return;
  if (race.panel.ReplayLabel) {
    if (race.panel.StartHintGlyphs == 0) return;
    g.device->SetTexture(0, g.FontTexture);
    g.device->Draw(gfx::Primitive::TriangleList, g.StartHintBuffer, 0, race.panel.StartHintGlyphs * 2);
    return;
  }
  // The race is on (no quit question open, not over) and its clock still
  // waits for the first gear: the gear-up key is what the accelerator lacks.
  const RaceClock& c = race.clock;
  if (!c.RaceRunning || c.TimingStarted) return;
  // Named for the hand on the accelerator: the controller's button when only
  // the controller holds it.
  const bool onKeys = KeyIsDown(race, race.settings.KeyAcsel);
  const bool onPad = PadActionIsDown(race, Action::Accelerate);
  if (!onKeys && !onPad) return;
  const bool forController = onPad && !onKeys;
  if (forController != race.panel.StartHintForController) SpellStartHint(race, forController);
  if (race.panel.StartHintGlyphs == 0) return;
  g.device->SetTexture(0, g.FontTexture);
  g.device->Draw(gfx::Primitive::TriangleList, g.StartHintBuffer, 0, race.panel.StartHintGlyphs * 2);
}

void ShowSplit(Race& race, std::string_view lapTime, std::string_view diff, bool ahead, int32_t ticks) {
  PanelState& p = race.panel;
  std::string text(lapTime);
  if (!text.empty() && !diff.empty()) text += "  ";
  const size_t diffFrom = text.size();
  text += diff;
  const uint32_t diffColour = ahead ? SplitAheadColour : SplitBehindColour;
  const int glyphs = LayOutLetters(text, SplitTop, [&](size_t i) { return i < diffFrom ? SplitLapColour : diffColour; },
                                   p.SplitQuads.data(), PanelState::SplitCapacity);
  p.SplitGlyphs = std::max(glyphs, 0);
  p.SplitTicksLeft = p.SplitGlyphs > 0 ? ticks : 0;
  auto& g = race.graphics;
  if (g.device && g.SplitBuffer != 0 && p.SplitGlyphs > 0)
    g.device->UpdateVertexBuffer(
        g.SplitBuffer, 0,
        std::span<const gfx::WorldVertex>(p.SplitQuads.data(), p.SplitGlyphs * PanelState::VerticesPerQuad));
}

void HideSplit(Race& race) { race.panel.SplitTicksLeft = 0; }

void AgeSplit(Race& race) {
  PanelState& p = race.panel;
  p.SplitTicksLeft = std::max(p.SplitTicksLeft - race.clock.Ticks, 0);
}

void DrawSplit(Race& race) {
  auto& g = race.graphics;
  const PanelState& p = race.panel;
  if (!g.device || g.SplitBuffer == 0 || p.SplitTicksLeft <= 0 || p.SplitGlyphs == 0 || !race.clock.RaceRunning)
    return;
  g.device->SetTexture(0, g.FontTexture);
  g.device->Draw(gfx::Primitive::TriangleList, g.SplitBuffer, 0, p.SplitGlyphs * 2);
}

}  // namespace dravo::race
