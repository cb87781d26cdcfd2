// Every service the UI layer takes from its host, handed around as one value.
#pragma once

#include "host/audio_output.h"
#include "host/file_exchange.h"
#include "host/key_value_store.h"
#include "host/motion_preference.h"
#include "host/notifier.h"
#include "host/shell_link.h"
#include "host/timers.h"

namespace quillby {

struct Host {
  KeyValueStore& store;
  Timers& timers;
  MonotonicClock& clock;
  LocalCalendar& calendar;
  RandomSource& random;
  AudioOutput& audio;
  Notifier& notifier;
  MotionPreference& motion;
  ShellLink& shell;
  FileExchange& files;
  WallClock& wallClock;
};

}  // namespace quillby
