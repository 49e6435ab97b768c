# A Morven instrument (command type 2: answers carry a 4-character echo).
family = MORVEN
command_type = 2
name = MORVEN-8
serial = 40123
version = 1.02.3\x20\x20
id = 70.C0000000.1F
idext = EXT00000001
boot_mode = 0
access = *12345
