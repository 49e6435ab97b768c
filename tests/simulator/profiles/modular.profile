# A classic instrument made of modules (command type 0: answers carry a 3-character echo).
family = TALISKA
command_type = 0
name = TALISKA-HD QSX
serial = 124
version = 3.20.1
id = 60.8000C003.1A2
idext = EXT0000000F
boot_mode = 0
# module = <answer to *?IDA>, <name>, <version>[, boot]; by index from 00
module = 01, MAIN-CONTROLLER, v3.10-1.05
module = 02, AUX-CTRL, v3.20-1.01
module = 42, TUNER-BX-1, b3.50-2.07
module = 34, DEMOD-SAT-7, v3.01-1.10-2.02-0.90
module = 16, FRONT-END, v2.10-1.00, boot
