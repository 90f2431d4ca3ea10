#include "launcher/widgets/menu_art.h"

#include <QPainter>
#include <QString>

#include "platform/system/files.h"

namespace dravo::launcher {

namespace {

// Tiles 0..4 are the menu column, 5..8 the four arrows.
QSize TileSize(int index) { return index < 5 ? QSize(128, 27) : QSize(36, 36); }

QImage Plain(QSize size, QColor fill, QColor frame = QColor()) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(fill);
  if (frame.isValid()) {
    QPainter p(&image);
    p.setPen(frame);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
  }
  return image;
}

// The picture from Texture/Menu/<name>, converted to 32-bit RGB, when it
// exists and has the expected size; `fallback` otherwise (a repainted picture
// of another size would break the layout of the controls).
// `orLarger` accepts a bigger picture (the credits: only its top-left part is
// shown).
QImage LoadOr(const std::filesystem::path& appFolder, const QString& name, QImage fallback, bool orLarger = false) {
  const auto path = platform::ResolveGamePath(appFolder, ("Texture/Menu/" + name).toStdString());
  if (!path) return fallback;
  QImage image(QString::fromStdString(path->string()));
  if (image.isNull()) return fallback;
  const bool fits = orLarger ? image.width() >= fallback.width() && image.height() >= fallback.height()
                             : image.size() == fallback.size();
  if (!fits) return fallback;
  return image.convertToFormat(QImage::Format_RGB32);
}

QImage FallbackFaderTrack() {
  QImage image = Plain(QSize(120, 20), QColor(48, 56, 80));
  QPainter p(&image);
  p.fillRect(10, 8, 101, 4, QColor(20, 24, 36));
  p.setPen(QColor(120, 130, 170));
  p.drawLine(10, 12, 110, 12);
  return image;
}

QImage FallbackButton(QColor fill, QColor frame) {
  QImage image = Plain(QSize(48, 16), fill, frame);
  QPainter p(&image);
  p.fillRect(4, 4, 40, 8, frame.darker(130));
  return image;
}

}  // namespace

MenuArt MenuArt::Load(const std::filesystem::path& appFolder) {
  MenuArt art = LoadWithoutCredits(appFolder);
  art.credits = LoadCredits(appFolder);
  return art;
}

QImage MenuArt::LoadCredits(const std::filesystem::path& appFolder) {
  return LoadOr(appFolder, MenuArtFiles::Credits, Plain(QSize(800, 600), QColor(16, 20, 40), QColor(90, 100, 140)), true);
}

MenuArt MenuArt::LoadWithoutCredits(const std::filesystem::path& appFolder) {
  MenuArt art;
  art.background = LoadOr(appFolder, MenuArtFiles::Background, Plain(QSize(800, 600), QColor(40, 48, 72)));
  for (int i = 0; i < static_cast<int>(art.tiles.size()); ++i) {
    // Grey above 128 lightens the background under a selected tile.
    art.tiles[i] = LoadOr(appFolder, QString(MenuArtFiles::TilePattern).arg(i),
                          Plain(TileSize(i), QColor(176, 176, 176), QColor(224, 224, 224)));
  }
  art.locked = LoadOr(appFolder, MenuArtFiles::Locked, Plain(QSize(256, 32), QColor(160, 24, 24), Qt::white));
  art.faderTrack = LoadOr(appFolder, MenuArtFiles::FaderTrack, FallbackFaderTrack());
  art.faderKnob = LoadOr(appFolder, MenuArtFiles::FaderKnob, Plain(QSize(10, 20), QColor(200, 200, 210), Qt::black));
  art.buttonFace = LoadOr(appFolder, MenuArtFiles::ButtonFace, FallbackButton(QColor(64, 72, 100), QColor(150, 160, 190)));
  art.buttonSelected =
      LoadOr(appFolder, MenuArtFiles::ButtonSelected, FallbackButton(QColor(200, 160, 40), QColor(255, 230, 120)));
  art.icon = LoadOr(appFolder, MenuArtFiles::Icon, Plain(QSize(64, 64), QColor(200, 40, 40), Qt::white));
  return art;
}

}  // namespace dravo::launcher
