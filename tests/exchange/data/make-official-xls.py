# Makes official.xls, the .xls fixture of the exchange tests (python3-xlwt from Debian):
# a title row merged across the columns, a note row, the header in row 3, two schools, a total.
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("投档线")
sheet.write_merge(0, 0, 0, 3, "2024年浙江省普通类平行投档分数线")
sheet.write(1, 0, "（第一段）")
for c, title in enumerate(["院校名称", "专业名称", "投档线", "位次"]):
    sheet.write(2, c, title)
sheet.write(3, 0, "浙江大学")
sheet.write(3, 1, "计算机类")
sheet.write(3, 2, 673)
sheet.write(3, 3, 1520)
sheet.write(4, 0, "宁波大学")
sheet.write(4, 1, "法学")
sheet.write(4, 2, 601.5)
sheet.write(4, 3, 38000)
sheet.write(5, 0, "合计")
sheet.write(5, 3, 2)
book.add_sheet("说明").write(0, 0, "数据为示例")
book.save("official.xls")
