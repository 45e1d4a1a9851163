# (filled by the resources work)
