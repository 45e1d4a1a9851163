#include "SoundPlayer.h"

// Interim: the player is not built yet; nothing makes one.
struct SoundPlayer::Impl {};
SoundPlayer::~SoundPlayer() = default;
