#!/bin/sh
# Checks a sample database built by makedb:
#   check-db.sh DATABASE_FILE
# It must open only with the password, hold the eight tables with their
# columns, answer the program's own statements, have the expected sizes, and
# its generated numbers must agree with one another.
set -u

db=${1:?usage: check-db.sh DATABASE_FILE}
key=MavrotPelgin
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs SQL with the password; prints the result rows separated by '|'.
q() {
    sqlcipher -bail -batch -noheader -list -cmd "PRAGMA key='$key';" "$db" "$1"
}

# expect_eq DESCRIPTION ACTUAL EXPECTED
expect_eq() {
    [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

# expect_ge DESCRIPTION ACTUAL MINIMUM
expect_ge() {
    case $2 in
    '' | *[!0-9]*) fail "$1: not a count: '$2'" ;;
    *) [ "$2" -ge "$3" ] || fail "$1: $2 is below $3" ;;
    esac
}

command -v sqlcipher >/dev/null || { echo "FAIL: sqlcipher shell not found"; exit 1; }
[ -f "$db" ] || { echo "FAIL: no database at $db"; exit 1; }

# --- password -----------------------------------------------------------------
if sqlcipher -bail -batch "$db" "select count(*) from sqlite_master;" >/dev/null 2>&1; then
    fail "the database opens without a password"
fi
if sqlcipher -bail -batch -cmd "PRAGMA key='mavrotpelgin';" "$db" "select count(*) from sqlite_master;" >/dev/null 2>&1; then
    fail "the database opens with a wrong password"
fi
[ "$(q 'select count(*) from sqlite_master;' 2>&1)" -ge 8 ] 2>/dev/null || fail "the database does not open with its password"

# --- schema: table names, column names and declared types ----------------------
columns() {
    q "PRAGMA table_info(\"$1\");" | awk -F'|' '{ printf "%s%s %s", (NR > 1 ? "," : ""), $2, $3 } END { print "" }'
}
expect_eq "高校录 columns" "$(columns 高校录)" \
    "校名 TEXT,所在地 TEXT,院校特色 TEXT,高校隶属 TEXT,办学层次 TEXT,学校网址 TEXT"
expect_eq "各高校历年分数线 columns" "$(columns 各高校历年分数线)" \
    "校名 TEXT,分科 TEXT,年份 INTEGER,最低 REAL,最高 REAL,平均 REAL,录取人数 INTEGER,录取批次 TEXT"
expect_eq "专业分数线 columns" "$(columns 专业分数线)" \
    "专业名称 TEXT,校名 TEXT,平均分 REAL,最高分 REAL,考生地区 TEXT,科别 TEXT,年份 INTEGER,批次 TEXT"
expect_eq "批次线 columns" "$(columns 批次线)" \
    "年份 INTEGER,考生所在地 TEXT,文理分科 TEXT,批次名称 TEXT,最低控制分数线 REAL"
expect_eq "学科评估 columns" "$(columns 全国第四轮学科评估结果（2017年）)" \
    "学科类别 TEXT,学科代码 TEXT,学科名称 TEXT,学校代码 TEXT,校名 TEXT,评估结果 TEXT,位次百分位 TEXT"
expect_eq "政策文件 columns" "$(columns 政策文件)" "分类 TEXT,文件标题 TEXT,内容 BLOB"
expect_eq "拟合批次线 columns" "$(columns 拟合批次线)" "年份 TEXT,批次 TEXT,分数 REAL"
expect_eq "平行投档分数线 columns" "$(columns 平行投档分数线（普通类）)" \
    "校名 TEXT,专业名称 TEXT,分数线 REAL,位次 INTEGER"
expect_eq "tables without rowid" "$(q "select count(*) from sqlite_master where type='table' and sql like '%WITHOUT ROWID%';")" 0

# --- the program's statements, unbracketed, run as written ---------------------
for sql in \
    "select 校名,所在地,院校特色,高校隶属,办学层次,学校网址 from 高校录 where 校名 like '%浙江%' and 所在地 not like '%宁波%'" \
    "select 校名,分科,年份,最低,最高,平均,录取人数,录取批次 from 各高校历年分数线 where 年份 like '%2017%'" \
    "select 专业名称,校名,平均分,最高分,考生地区,科别,年份,批次 from 专业分数线 where 平均分 like '%.5%'" \
    "select 年份,考生所在地,文理分科,批次名称,最低控制分数线 from 批次线" \
    "select 学科类别,学科代码,学科名称,学校代码,校名,评估结果,位次百分位 from 全国第四轮学科评估结果（2017年）" \
    "select 分类,文件标题,内容 from 政策文件 where 分类 <> 'ACCESS' limit 10" \
    "select  内容 from 政策文件 where 分类 ='关于' and 文件标题 = '软件说明'" \
    "select 校名,专业名称,分数线,位次 from 平行投档分数线（普通类） where 分数线 <= 606.1 or 位次 >= 29700 Order by 分数线 desc limit 30"; do
    out=$(q "$sql;" 2>&1) || fail "statement rejected: $sql: $out"
    [ -n "$out" ] || fail "statement returned no rows: $sql"
done

# --- sizes ----------------------------------------------------------------------
expect_ge "高校录 rows" "$(q 'select count(*) from 高校录;')" 300
expect_ge "学科评估 rows" "$(q 'select count(*) from 全国第四轮学科评估结果（2017年）;')" 2000
expect_ge "各高校历年分数线 rows" "$(q 'select count(*) from 各高校历年分数线;')" 20000
expect_ge "专业分数线 rows" "$(q 'select count(*) from 专业分数线;')" 20000
expect_ge "平行投档分数线 rows" "$(q 'select count(*) from 平行投档分数线（普通类）;')" 20000
expect_ge "批次线 rows" "$(q 'select count(*) from 批次线;')" 20
expect_ge "universities without a web address" "$(q "select count(*) from 高校录 where 学校网址 = '';")" 1
expect_eq "web addresses with a scheme" "$(q "select count(*) from 高校录 where 学校网址 like '%://%';")" 0
expect_eq "duplicate school names" "$(q 'select count(*) - count(distinct 校名) from 高校录;')" 0

# --- reference batch lines: exactly one non-zero row per 2017 batch -------------
for batch in 本科一批 本科二批 本科三批; do
    expect_eq "拟合批次线 rows for 2017 $batch" \
        "$(q "select count(*) from 拟合批次线 where 年份 = '2017' and 批次 = '$batch' and 分数 <> 0;")" 1
done

# --- stored types: scores REAL, years/ranks/counts INTEGER ----------------------
expect_eq "types in 平行投档分数线" \
    "$(q "select count(*) from 平行投档分数线（普通类） where typeof(分数线) <> 'real' or typeof(位次) <> 'integer';")" 0
expect_eq "types in 各高校历年分数线" \
    "$(q "select count(*) from 各高校历年分数线 where typeof(年份) <> 'integer' or typeof(录取人数) <> 'integer' or typeof(最低) <> 'real' or typeof(最高) <> 'real' or typeof(平均) <> 'real';")" 0
expect_eq "types in 专业分数线" \
    "$(q "select count(*) from 专业分数线 where typeof(年份) <> 'integer' or typeof(平均分) <> 'real' or typeof(最高分) <> 'real';")" 0
expect_eq "types in 政策文件" "$(q "select count(*) from 政策文件 where typeof(内容) <> 'blob';")" 0
expect_ge "half-point parallel lines" "$(q 'select count(*) from 平行投档分数线（普通类） where 分数线 - cast(分数线 as integer) = 0.5;')" 100
expect_ge "whole-point parallel lines" "$(q 'select count(*) from 平行投档分数线（普通类） where 分数线 = cast(分数线 as integer);')" 1000

# --- consistency of the generated numbers ---------------------------------------
# A higher line never has a worse (larger) rank, and equal lines share one rank.
bad=$(q 'select 分数线, 位次 from 平行投档分数线（普通类） order by 分数线 desc, 位次;' | awk -F'|' '
    NR > 1 && ($2 < rank || ($1 == line && $2 != rank)) { bad++ }
    { line = $1; rank = $2 }
    END { print bad + 0 }')
expect_eq "parallel lines whose rank goes against the score" "$bad" 0
expect_eq "parallel lines out of range" \
    "$(q 'select count(*) from 平行投档分数线（普通类） where 分数线 < 0 or 分数线 > 750 or 位次 < 1;')" 0
expect_eq "school lines with min > avg or avg > max" \
    "$(q 'select count(*) from 各高校历年分数线 where not (最低 <= 平均 and 平均 <= 最高) or 录取人数 < 1 or 最高 > 750;')" 0
expect_eq "major lines with avg > max" "$(q 'select count(*) from 专业分数线 where 平均分 > 最高分 or 最高分 > 750;')" 0
# Stronger schools have higher lines: the median 2017 line of the 985 schools
# lies above that of the other undergraduate schools.
top=$(q "select avg(分数线) from 平行投档分数线（普通类） p join 高校录 u on u.校名 = p.校名 where u.院校特色 like '%985%';")
rest=$(q "select avg(分数线) from 平行投档分数线（普通类） p join 高校录 u on u.校名 = p.校名 where u.院校特色 not like '%985%' and u.办学层次 = '本科';")
awk -v a="$top" -v b="$rest" 'BEGIN { exit !(a > b + 50) }' || fail "985 schools' lines ($top) not well above the others' ($rest)"
expect_eq "school lines below their batch line" \
    "$(q "select count(*) from 各高校历年分数线 s join 批次线 b on b.年份 = s.年份 and b.文理分科 = s.分科 and s.录取批次 like b.批次名称 || '%' where s.最低 < b.最低控制分数线;")" 0
# Grades and percentiles go together.
expect_eq "grades with a wrong percentile" "$(q "select count(*) from 全国第四轮学科评估结果（2017年） where 评估结果 || '|' || 位次百分位 not in ('A+|前2%或前2名','A|2%~5%','A-|5%~10%','B+|10%~20%','B|20%~30%','B-|30%~40%','C+|40%~50%','C|50%~60%','C-|60%~70%');")" 0
expect_eq "evaluation rows without a five-digit school code" \
    "$(q "select count(*) from 全国第四轮学科评估结果（2017年） where length(学校代码) <> 5 or length(学科代码) <> 4;")" 0

# --- policy documents -------------------------------------------------------------
for category in 国家政策 浙江政策 自招政策 三位一体 专家解读; do
    n=$(q "select count(*) from 政策文件 where 分类 = '$category';")
    [ "$n" -ge 3 ] && [ "$n" -le 5 ] || fail "category $category has $n documents, expected 3 to 5"
done
expect_ge "ACCESS documents" "$(q "select count(*) from 政策文件 where 分类 = 'ACCESS';")" 2
expect_eq "软件说明 documents" "$(q "select count(*) from 政策文件 where 分类 = '关于' and 文件标题 = '软件说明';")" 1
expect_eq "duplicate titles" "$(q 'select count(*) - count(distinct 文件标题) from 政策文件;')" 0
expect_eq "titles a link cannot reach" \
    "$(q "select count(*) from 政策文件 where 文件标题 like '% %' or 文件标题 like '%:%' or 文件标题 like '%''%';")" 0

tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
q 'select 文件标题 from 政策文件;' >"$tmp/titles"
q "select rowid || '|' || hex(内容) from 政策文件;" >"$tmp/docs"
while IFS='|' read -r id hex; do
    printf '%s' "$hex" | perl -ne 'chomp; print pack("H*", $_)' >"$tmp/doc.bin"
    # GB18030 text with CR LF line ends only, ending in CR LF.
    if ! iconv -f GB18030 -t UTF-8 "$tmp/doc.bin" >"$tmp/doc.txt" 2>/dev/null; then
        fail "document $id is not GB18030 text"
        continue
    fi
    perl -0777 -ne 'exit((/\r(?!\n)|(?<!\r)\n/ || !/\r\n\z/) ? 1 : 0)' "$tmp/doc.bin" ||
        fail "document $id does not use CR LF line ends throughout"
    grep -q '<' "$tmp/doc.txt" || fail "document $id holds no HTML"
    # Every link to another document names an existing title.
    grep -o 'href="\(_TITLE\|ACCESS\):[^"]*"' "$tmp/doc.txt" | sed 's/^href="[^:]*://; s/"$//' |
        while read -r target; do
            grep -qxF "$target" "$tmp/titles" || echo "$target"
        done >"$tmp/broken"
    [ -s "$tmp/broken" ] && fail "document $id links to missing titles: $(tr '\n' ' ' <"$tmp/broken")"
done <"$tmp/docs"
about=$(q "select hex(内容) from 政策文件 where 分类 = '关于' and 文件标题 = '软件说明';" | perl -ne 'chomp; print pack("H*", $_)' |
    iconv -f GB18030 -t UTF-8)
case $about in
'<html>'*'</html>'*) ;;
*) fail "软件说明 is not a whole page" ;;
esac
case $about in
*样例数据*) ;;
*) fail "软件说明 does not say the data are sample data" ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
