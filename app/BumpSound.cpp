#include "BumpSound.h"

#include "Controller.h"
#include "platform/Bundle.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemLog.h"

namespace {
void makePlayer() {
    // Stored before the sound is opened, so a missing sound is not looked for again.
    mv = std::make_unique<SoundPlayer>();
    auto path = Bundle::main().pathForResource("Bop", "aif");
    if (!path) {
        systemLog("bump sound \"Bop.aif\" is missing from the bundle; contacts stay silent");
        return;
    }
    mv->open(*path);
}
} // namespace

void bumpSound(float speed) {
    if (!mv)
        makePlayer();
    if (!(speed > contactSpeed))
        return;
    // A playing sound is restarted only by a contact faster than its volume, which holds
    // an earlier speed divided by ten.
    if (mv->isPlaying() && !(speed > mv->volume()))
        return;
    mv->setVolume(speed / 10);
    mv->gotoBeginning();
    mv->start();
}
