/*
 * Plays wave files through Qt once the header and the output device have been checked. Both play
 * methods get their effect from Prepare: PlayAsync keeps it in playing_ until a later sound
 * replaces it, while PlayAndWait runs a local event loop and deletes it afterwards. Callers reach
 * the player through Sounds, which prefers the one given to SetSoundPlayer.
 */
#include "platform/services/ui/SoundPlayer.h"

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <span>

#include "platform/RegularFile.h"
#include "platform/WaveFile.h"

namespace platform::services {
namespace {

// Above what any event sound needs in memory for its header check.
constexpr qint64 kLargestWave = 64 * 1024 * 1024;

// Not owned: whoever installs a player keeps it alive until another, or nullptr, takes its place.
SoundPlayer* installed = nullptr;

}  // namespace

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() {
  delete playing_;
}

QSoundEffect* QtSoundPlayer::Prepare(const QString& path, int* durationMs) {
  // Only a regular file: a FIFO would block here, a device never end.
  const FileRead file = ReadRegularFile(QFile::encodeName(path).toStdString(), kLargestWave);
  if (file.error != FileReadError::None) return nullptr;
  const WaveFormat format = ReadWaveFormat(
      std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()));
  if (!format.ok) return nullptr;
  if (QMediaDevices::defaultAudioOutput().isNull()) return nullptr;
  // Sample size is rounded up to whole bytes. At 44100 Hz, two channels and 16 bits this is
  // 176400, so 352800 data bytes last 2000 ms.
  const qint64 bytesPerSecond =
      static_cast<qint64>(format.sampleRate) * format.channels * ((format.bitsPerSample + 7) / 8);
  *durationMs = static_cast<int>(format.dataBytes * 1000LL / std::max<qint64>(bytesPerSecond, 1));
  auto* effect = new QSoundEffect(this);
  effect->setSource(QUrl::fromLocalFile(path));
  return effect;
}

bool QtSoundPlayer::PlayAsync(const QString& path) {
  if (playing_ != nullptr && playing_->isPlaying()) return false;
  int duration = 0;
  QSoundEffect* effect = Prepare(path, &duration);
  if (effect == nullptr) return false;
  // The old effect goes only after the new one is ready, so a refused file leaves playing_ as it
  // was.
  delete playing_;
  playing_ = effect;
  // A device that gives up later still gets its beep.
  connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
    if (effect->status() == QSoundEffect::Error) Beep();
  });
  effect->play();
  return true;
}

bool QtSoundPlayer::PlayAndWait(const QString& path) {
  int duration = 0;
  QSoundEffect* effect = Prepare(path, &duration);
  if (effect == nullptr) return false;
  QEventLoop loop;
  connect(effect, &QSoundEffect::playingChanged, &loop, [&] {
    if (!effect->isPlaying()) loop.quit();
  });
  connect(effect, &QSoundEffect::statusChanged, &loop, [&] {
    if (effect->status() == QSoundEffect::Error) loop.quit();
  });
  // Ends the wait even if the effect never reports its end: a sound of 2000 ms is given 5000.
  // Running into this limit still counts as played, since only an Error status gives false.
  QTimer::singleShot(duration + 3000, &loop, &QEventLoop::quit);
  effect->play();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  const bool played = effect->status() != QSoundEffect::Error;
  delete effect;
  return played;
}

void QtSoundPlayer::Beep() {
  QApplication::beep();
}

SoundPlayer& Sounds() {
  if (installed != nullptr) return *installed;
  // Never deleted, so its destructor does not run at exit after the application object has gone.
  static QtSoundPlayer* player = new QtSoundPlayer;
  return *player;
}

void SetSoundPlayer(SoundPlayer* player) {
  installed = player;
}

}  // namespace platform::services
