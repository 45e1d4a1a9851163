#pragma once

// The bump sound's rule for one contact between the ball and the maze, given the
// contact's speed along its normal. The first call makes the player `mv`.
void bumpSound(float speed);
