# A classic instrument (command type 0: answers carry a 3-character echo).
family = TALISKA
command_type = 0
name = TALISKA-HD QSX
serial = 123
version = 2.05.1
id = 60.8000C003.1A2
idext = EXT0000000F
boot_mode = 0
access = *1234&
answer *?LV = + 235
