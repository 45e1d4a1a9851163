# (filled by the physics work)
