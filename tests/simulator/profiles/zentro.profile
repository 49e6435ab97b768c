# A classic RS-232 instrument of the TALISKA family (command type 0), whose name reads a product number with
# "*?PP5700000F".
family = TALISKA
command_type = 0
name = ZENTRO-5 QSX
serial = 5512
version = 3.10.2
id = 10.00000001.0005
idext = EXT0000000F
boot_mode = 0
access = *4321&
