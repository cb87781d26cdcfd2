// Every host service as a fake, bundled into one Host: an in-memory store, a
// manual clock at 10:00 on 7 March 2026, a fixed random sequence, and audio,
// notifications, a shell link and file dialogs that only record, and full
// motion.
#pragma once

#include "host/fake/fake_files.h"
#include "host/fake/fixed_motion_preference.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"
#include "host/fake/recording_audio_output.h"
#include "host/fake/recording_notifier.h"
#include "host/fake/recording_shell_link.h"
#include "host/fake/sequence_random.h"
#include "host/host.h"

namespace quillby {

struct FakeHost {
  MemoryStore store;
  ManualClock clock{CivilDate{2026, 3, 7}, 10};
  SequenceRandom random;
  RecordingAudioOutput audio;
  RecordingNotifier notifier;
  FixedMotionPreference motion;
  RecordingShellLink shell;
  FakeFiles files;
  FixedWallClock wallClock;
  Host host{store, clock, clock, clock, random, audio, notifier, motion, shell, files, wallClock};
};

}  // namespace quillby
