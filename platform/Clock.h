#pragma once

// Seconds since the platform's reference date, as a double; never 0.
double currentTime();
