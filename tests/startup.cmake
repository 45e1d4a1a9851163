# (filled by the startup work)
