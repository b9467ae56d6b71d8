"""The programs' own texts and the scenes that the end-to-end tests share, each written once."""

# tcmon's first row.
HEADING = "       Thermometer 0   Thermometer 1   Thermometer 2   Thermometer 3"
# adcview's address prompt, and the line that refuses an address outside the board's range.
ADC_PROMPT = "Enter ADC (check your manual) ? "
ADC_RANGE = "769 <= ADC <= 797"
# Row 25 when the board at the base port does not answer.
BOARD_NOTICE = "Board at port 797 does not answer"
# A simulated board on which every tcmon field shows 25.0: input 3 (channel codes 3 and 19)
# 3397.2 mV above the zero reference, every thermocouple at its zero reference.
SCENE_25C = "sim:3=55032,19=55032"
# The log's first line, and the columns of every row after it.
LOG_HEADER = ("time,m0_cj_c,m0_tc1_c,m0_tc2_c,m0_tc3_c,m0_tc4_c,m0_tc5_c,m0_tc6_c,"
              "m1_cj_c,m1_tc1_c,m1_tc2_c,m1_tc3_c,m1_tc4_c,m1_tc5_c,m1_tc6_c")
# A simulated board whose busy bit never clears, as a port with no board behind it.
SCENE_NO_BOARD = "sim:busy=stuck"

# Every type in both conversions (tcmon --board=EVERY_TYPE_SCENE --type=EVERY_TYPE): the cold
# junctions 3397.22 mV above their zero references (25.00 C with 0 C at 273 K for the tables,
# 24.85 C at 273.15 K for the reference functions); thermocouple signals 1000 counts above the
# reference are 1.2207 mV, -5734 counts -7.000 mV, 19480 counts 25.000 mV, 21232 counts
# 25.918 mV, 18232 counts 22.256 mV.
EVERY_TYPE_SCENE = ("sim:3=55032,19=55032,1=33768,2=33768,4=33768,5=33768,6=27034,7=54000,"
                    "17=27034,18=27034,20=53248,21=53248,22=53248,23=51000")
EVERY_TYPE = "K,0.2=T,0.3=E,0.4=J,0.6=T,1.1=E,1.2=J,1.3=E,1.4=J"
