# (filled by the amstracker work)
