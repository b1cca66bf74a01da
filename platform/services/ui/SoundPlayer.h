#pragma once
// The sound stand-in: wave files played through QSoundEffect. Whether a file
// can be played is decided before it is handed over (its header is read, the
// sound device looked for), so a caller knows at once and can beep instead.
// User-interface thread only.

#include <QObject>
#include <QString>
#include <memory>

class QSoundEffect;

namespace platform::services {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the file and returns at once; false when it cannot be played or
  // another sound is still playing.
  virtual bool PlayAsync(const QString& path) = 0;
  // Plays the file and returns when it has ended (user input waits); false
  // when it cannot be played.
  virtual bool PlayAndWait(const QString& path) = 0;
  // The system's question beep.
  virtual void Beep() = 0;
};

class QtSoundPlayer : public QObject, public SoundPlayer {
  Q_OBJECT
 public:
  QtSoundPlayer();
  ~QtSoundPlayer() override;

  bool PlayAsync(const QString& path) override;
  bool PlayAndWait(const QString& path) override;
  void Beep() override;

 private:
  // A new effect for the file, or nullptr when it cannot be played.
  QSoundEffect* Prepare(const QString& path, int* durationMs);

  QSoundEffect* playing_ = nullptr;
};

// The installed player (a QtSoundPlayer unless a test installed another).
SoundPlayer& Sounds();
// nullptr puts the QtSoundPlayer back.
void SetSoundPlayer(SoundPlayer* player);

}  // namespace platform::services
