# (filled by the play work)
