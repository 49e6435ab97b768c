# The classic RS-232 instrument of zentro.profile waiting in boot mode: its name reads "BOOT SYSTEM ZENTRO-5".
family = TALISKA
command_type = 0
name = ZENTRO-5
serial = 5512
version = 3.10.2
id = 10.00000001.0005
boot_mode = 1
access = *4321&
