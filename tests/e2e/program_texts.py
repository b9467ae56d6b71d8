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
