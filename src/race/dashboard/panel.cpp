// The dashboard: quads cut out of Font.png written into 19 fixed slots, the
// dial face and the needle out of Analog.png. Each display routine writes only
// when the value it shows has changed.
#include "race/dashboard/panel.h"

#include <cmath>
#include <span>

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

bool Compact(const Race& race) { return race.settings.SetupPanel; }

int32_t Nearest(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

void SetRect(PanelQuad& q, float x1, float x2, float y1, float y2) {
  q.X1 = x1;
  q.X2 = x2;
  q.Y1 = y1;
  q.Y2 = y2;
}
void SetTexture(PanelQuad& q, float u1, float u2, float vTop, float vBottom) {
  q.U1 = u1;
  q.U2 = u2;
  q.VTop = vTop;
  q.VBottom = vBottom;
}

void SetGlyphTexture(PanelQuad& q, int value) {
  if (value >= 0 && value <= 9) {
    const float u = 0.1017f * static_cast<float>(value);
    SetTexture(q, u, u + 0.085f, 0.01f, 0.23f);
  } else if (value == glyph::Colon) {
    SetTexture(q, 0.013f, 0.04f, 0.42f, 0.47f);
  } else if (value == glyph::Reverse) {
    SetTexture(q, 0.06f, 0.17f, 0.27f, 0.47f);
  } else {
    SetTexture(q, 0.0f, 0.01f, 0.25f, 0.26f);
  }
}

gfx::WorldVertex PanelVertex(float x, float y, uint32_t colour, float u, float v) {
  return gfx::MakeVertex(x, y, 1.0f, colour, u, v);
}

void UploadText(Race& race, int first, int count) {
  auto& g = race.graphics;
  if (!g.device || g.HudTextBuffer == 0) return;
  g.device->UpdateVertexBuffer(
      g.HudTextBuffer, first,
      std::span<const gfx::WorldVertex>(race.panel.TextQuads.data() + first, count));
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
  auto& g = race.graphics;
  if (g.device && g.AnalogBuffer != 0) g.device->UpdateVertexBuffer(g.AnalogBuffer, 0, a);
}

}  // namespace

void WriteQuad(Race& race, int slotIndex) {
  if (slotIndex < 0 || slotIndex >= PanelState::SlotCount) return;
  const PanelQuad& q = race.panel.Current;
  const int first = slotIndex * PanelState::VerticesPerQuad;
  gfx::WorldVertex* v = race.panel.TextQuads.data() + first;
  v[0] = PanelVertex(q.X2, q.Y1, q.Colour, q.U2, q.VBottom);
  v[1] = PanelVertex(q.X1, q.Y1, q.Colour, q.U1, q.VBottom);
  v[2] = PanelVertex(q.X1, q.Y2, q.Colour, q.U1, q.VTop);
  v[3] = PanelVertex(q.X2, q.Y1, q.Colour, q.U2, q.VBottom);
  v[4] = PanelVertex(q.X1, q.Y2, q.Colour, q.U1, q.VTop);
  v[5] = PanelVertex(q.X2, q.Y2, q.Colour, q.U2, q.VTop);
  ++race.panel.QuadWrites;
  UploadText(race, first, PanelState::VerticesPerQuad);
}

void PutGlyph(Race& race, int slotIndex, int value) {
  SetGlyphTexture(race.panel.Current, value);
  WriteQuad(race, slotIndex);
}

void PanelInit(Race& race) {
  PanelState& p = race.panel;
  PanelQuad& q = p.Current;
  const bool compact = Compact(race);
  p.LastSpeed = 1;
  race.physics.NeedleAngle = 0;
  p.LastSeconds = -1;
  p.QuitShown = false;

  q.Colour = TimeColour;
  SetRect(q, 0.0f, 0.01f, 0.0f, 0.01f);
  for (int s = 0; s < PanelState::SlotCount; ++s) PutGlyph(race, s, glyph::Blank);

  // Colons of the race time and the target time.
  q.Y1 = -0.72f;
  q.Y2 = -0.695f;
  if (compact) {
    q.X1 = -0.71f, q.X2 = -0.685f;
  } else {
    q.X1 = 0.0f, q.X2 = 0.025f;
  }
  PutGlyph(race, slot::TimeColon, glyph::Colon);
  q.X1 = 0.61f, q.X2 = 0.635f;
  PutGlyph(race, slot::TargetColon, glyph::Colon);

  // Labels above the race time and the target time.
  q.Y1 = -0.61f;
  q.Y2 = -0.58f;
  if (compact) {
    q.X1 = -0.755f, q.X2 = -0.555f;
  } else {
    q.X1 = -0.045f, q.X2 = 0.155f;
  }
  SetTexture(q, 0.0f, 0.34f, 0.54f, 0.69f);
  WriteQuad(race, slot::TimeLabel);
  SetRect(q, 0.54f, 0.8f, -0.61f, -0.58f);
  SetTexture(q, 0.5f, 0.96f, 0.54f, 0.69f);
  WriteQuad(race, slot::TargetLabel);

  // Frame-rate label.
  q.Colour = FrameColour;
  SetRect(q, 0.84f, 0.968f, -0.66f, -0.63f);
  SetTexture(q, 0.0f, 0.18f, 0.81f, 0.94f);
  WriteQuad(race, slot::FrameLabel);

  if (!compact) BuildDial(race);
}

void ShowGear(Race& race, int gear) {
  PanelQuad& q = race.panel.Current;
  q.Colour = GearColour;
  if (Compact(race)) {
    SetRect(q, -0.98f, -0.86f, -0.72f, -0.60f);
  } else {
    SetRect(q, -0.39f, -0.30f, -0.72f, -0.60f);
  }
  PutGlyph(race, slot::Gear, gear);
}

void ShowTime(Race& race) {
  const RaceClock& c = race.clock;
  const int32_t s = (c.LapsLeft < 0 ? c.LapTime : c.TotalTime) / 256;
  if (s == race.panel.LastSeconds) return;
  ShowFrameRate(race);
  race.panel.LastSeconds = s;
  // Keyboard focus: the race's one window keeps it for the whole race.
  PanelQuad& q = race.panel.Current;
  q.Colour = TimeColour;
  if (Compact(race)) {
    SetRect(q, -0.8f, -0.71f, -0.72f, -0.62f);
  } else {
    SetRect(q, -0.09f, 0.0f, -0.72f, -0.62f);
  }
  if (!c.TimingStarted) return;  // before the race the digits keep their picture
  PutGlyph(race, slot::TimeMinutes, s / 60);
  q.X1 += 0.12f;
  q.X2 += 0.12f;
  PutGlyph(race, slot::TimeTens, (s % 60) / 10);
  q.X1 += 0.09f;
  q.X2 += 0.09f;
  PutGlyph(race, slot::TimeSeconds, s % 10);
}

void ShowTarget(Race& race) {
  const int32_t target =
      race.track.checkpoints.ChecksLeft >= 1 ? race.settings.ControlTime : race.settings.Record;
  const int32_t t = target / 256;
  PanelQuad& q = race.panel.Current;
  q.Colour = TimeColour;
  q.Y1 = -0.72f;
  q.Y2 = -0.62f;
  q.X1 = 0.52f, q.X2 = 0.61f;
  PutGlyph(race, slot::TargetMinutes, t / 60);
  q.X1 = 0.64f, q.X2 = 0.73f;
  PutGlyph(race, slot::TargetTens, (t % 60) / 10);
  q.X1 = 0.73f, q.X2 = 0.82f;
  PutGlyph(race, slot::TargetSeconds, t % 10);
}

void ShowFrameRate(Race& race) {
  const int32_t frames = race.clock.FrameCount;
  PanelQuad& q = race.panel.Current;
  q.Colour = FrameColour;
  q.Y1 = -0.72f;
  q.Y2 = -0.665f;
  q.X1 = 0.835f, q.X2 = 0.88f;
  PutGlyph(race, slot::FrameHundreds, frames / 100);
  q.X1 = 0.885f, q.X2 = 0.93f;
  PutGlyph(race, slot::FrameTens, (frames / 10) % 10);
  q.X1 = 0.935f, q.X2 = 0.98f;
  PutGlyph(race, slot::FrameUnits, frames % 10);
  race.clock.FrameCount = 0;
  race.panel.QuitShown = false;
}

void ShowSpeed(Race& race) {
  PanelState& p = race.panel;
  PanelQuad& q = p.Current;
  if (Compact(race)) {
    const int32_t n = Nearest(static_cast<double>(race.car.EngineSpeed) * 24.0 - 2.0);
    if (n == p.LastSpeed) return;
    p.LastSpeed = n;
    q.Colour = GearColour;
    // The bar grows with the engine speed, revealing more of the texture strip.
    SetRect(q, -0.45f, static_cast<float>(n) / 25.0f - 0.45f, -0.72f, -0.66f);
    SetTexture(q, 0.25f, static_cast<float>(n) / 32.0f + 0.25f, 0.35f, 0.49f);
    WriteQuad(race, slot::EngineBar);
    return;
  }
  const int32_t n = Nearest(static_cast<double>(race.car.Speed) * 3600.0);
  if (n == p.LastSpeed) return;
  p.LastSpeed = n;
  q.Colour = SpeedColour;
  q.Y1 = -0.63f;
  q.Y2 = -0.55f;
  q.X1 = -0.67f, q.X2 = -0.61f;
  PutGlyph(race, slot::SpeedHundreds, n / 100);
  q.X1 = -0.60f, q.X2 = -0.54f;
  PutGlyph(race, slot::SpeedTens, (n % 100) / 10);
  q.X1 = -0.53f, q.X2 = -0.47f;
  PutGlyph(race, slot::SpeedUnits, n % 10);
}

void ShowQuitQuestion(Race& race) {
  // Called every frame while the question is open; the quads only change once.
  if (race.panel.QuitShown) return;
  PanelQuad& q = race.panel.Current;
  q.Colour = QuitColour;
  SetRect(q, -0.3f, 0.3f, -0.06f, 0.06f);
  SetTexture(q, 0.25f, 0.8f, 0.79f, 0.98f);
  WriteQuad(race, slot::FrameHundreds);
  PutGlyph(race, slot::FrameTens, glyph::Blank);
  PutGlyph(race, slot::FrameUnits, glyph::Blank);
  race.panel.QuitShown = true;
}

void DrawNeedle(Race& race) {
  auto& g = race.graphics;
  if (!g.device || g.AnalogBuffer == 0) return;
  // Turn about the needle's own pivot, then move it onto the dial.
  g.device->SetTransform(gfx::TransformKind::World,
                         gfx::MatrixMultiply(gfx::MatrixRotationZ(race.physics.NeedleAngle),
                                             race.panel.NeedlePivot));
  g.device->Draw(gfx::Primitive::TriangleList, g.AnalogBuffer, PanelState::NeedleFirstVertex, 1);
}

}  // namespace dravo::race
