#pragma once

// The main pass's shadow bracket: the maze and the ball cast into the stencil buffer and the
// shadowed pixels are darkened. Leaves both matrices at identity.
void castSceneShadows();
