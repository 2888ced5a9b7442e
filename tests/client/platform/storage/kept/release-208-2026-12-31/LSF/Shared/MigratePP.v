06/01/2024 12:00:00
Migrate done.  Moved 0 values
