# (filled by the model work)
