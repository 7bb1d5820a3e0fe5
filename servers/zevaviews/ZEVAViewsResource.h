// Resource ids of the views server: its strings.
#pragma once

// ---- the failure messages of the views that cannot be created
#define IDS_ERR_CREATING_PREDSYS_OUTPUT 7028
#define IDS_ERR_CREATING_ALL_SOLUTIONS 7551
#define IDS_ERR_CREATING_BASICS 7552
#define IDS_ERR_CREATING_DATA 7553
#define IDS_ERR_CREATING_FUNDAMENTALS 7554
#define IDS_ERR_CREATING_PREDSYS_DETAILS 7555
#define IDS_ERR_CREATING_SOLUTION_DETAILS 7556
#define IDS_ERR_CREATING_SUMMATION 7557
#define IDS_ERR_CREATING_TRADESYS_DETAILS 7558
#define IDS_ERR_CREATING_TRADESYS_OUTPUT 7559

// ---- the basic information view's questions and the module's name
#define IDS_CHANGE_SYMBOL_QUESTION 7550
#define IDS_MODULE_NAME 7561
#define IDS_WRONG_DATA_FILE_QUESTION 7562
