# (filled by the drawing work)
