# A classic RS-232 instrument whose subfamily no family lists.
family = TALISKA
command_type = 0
name = ZENTRO-77
serial = 9
version = 1.00.0
id = 10.00000000.0001
boot_mode = 0
access = *4321&
