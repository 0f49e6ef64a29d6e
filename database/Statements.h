#pragma once

// Every statement the program sends, once. Pieces joined at run time are named by their place.

#include <QString>

namespace vt::sql {

// The five table loads of the data query page.
inline const QString kLoadUniversities =
    QStringLiteral("select 校名,所在地,院校特色,高校隶属,办学层次,学校网址 from 高校录");
inline const QString kLoadSchoolLines =
    QStringLiteral("select 校名,分科,年份,最低,最高,平均,录取人数,录取批次 from 各高校历年分数线");
inline const QString kLoadMajorLines =
    QStringLiteral("select 专业名称,校名,平均分,最高分,考生地区,科别,年份,批次 from 专业分数线");
inline const QString kLoadBatchLines =
    QStringLiteral("select 年份,考生所在地,文理分科,批次名称,最低控制分数线 from 批次线");
inline const QString kLoadDisciplines = QStringLiteral(
    "select 学科类别,学科代码,学科名称,学校代码,校名,评估结果,位次百分位 from "
    "全国第四轮学科评估结果（2017年）");

// The filter: statement · " where "/" and " · column · " like '%"/" not like '%" · keyword · "%'".
inline const QString kWhere = QStringLiteral(" where ");
inline const QString kAnd = QStringLiteral(" and ");
inline const QString kLike = QStringLiteral(" like '%");
inline const QString kNotLike = QStringLiteral(" not like '%");
inline const QString kLikeEnd = QStringLiteral("%'");

// The sort text: column · " ASC"/" DESC".
inline const QString kAsc = QStringLiteral(" ASC");
inline const QString kDesc = QStringLiteral(" DESC");

// Policy pages.
inline const QString kPolicyOverview =
    QStringLiteral("select Top 10 分类,文件标题,内容 from 政策文件 where 分类 <> 'ACCESS'");
inline const QString kPolicyCategoryHead =
    QStringLiteral("select  分类,文件标题,内容 from 政策文件 where 分类 = '");  // · category · "'"
inline const QString kPolicyByTitleHead =
    QStringLiteral("select  内容 from 政策文件 where 文件标题 = '");  // · title · "'"
inline const QString kPolicyAboutHead = QStringLiteral(
    "select  内容 from 政策文件 where 分类 ='关于' and 文件标题 = '");  // · title · "'"
inline const QString kQuoteEnd = QStringLiteral("'");

// The authoring page.
inline const QString kPolicyInsert =
    QStringLiteral("insert into  政策文件(分类,文件标题,内容)Values (:分类,:文件标题,:内容)");
inline const QString kPolicyReadHead =
    QStringLiteral("select 分类,文件标题,内容 from 政策文件  where 文件标题 = '");  // · title ·
inline const QString kPolicyReadMiddle = QStringLiteral("' and 分类 = '");  // · category · "'"

// Reference-year batch lines: head · year · middle · batch · "'".
inline const QString kFitLineHead = QStringLiteral("select  分数 from 拟合批次线 where 年份 = '");
inline const QString kFitLineMiddle = QStringLiteral("' and 批次 = '");

// The fitting: "select Top " · count · columns-and-bound · score · " or 位次 >= " · rank · order.
inline const QString kFitHead = QStringLiteral("select Top ");
inline const QString kFitColumns =
    QStringLiteral(" 校名,专业名称,分数线,位次 from 平行投档分数线（普通类） where 分数线 <= ");
inline const QString kFitRank = QStringLiteral(" or 位次 >= ");
inline const QString kFitOrder = QStringLiteral(" Order by 分数线 desc");

// A value pasted between single quotes has its quotes doubled, so it is matched literally.
QString quoted(const QString& value);

}  // namespace vt::sql
