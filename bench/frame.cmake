# (filled by the frame work)
