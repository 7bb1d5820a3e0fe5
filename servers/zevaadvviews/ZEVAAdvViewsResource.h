// Resource ids of the advanced views server: its strings and the floating views' icons.
#pragma once

// ---- titles of the views and the manager's messages
#define IDS_EPOCH_HISTOGRAM 7250
#define IDS_EVALUATED_INPUTS 7251
#define IDS_ERR_INIT_PREDICTION_GRAPH 7252
#define IDS_ERR_INIT_TRADESYS_GRAPH 7253
#define IDS_INPUT_PERIOD_HISTOGRAM 7254
#define IDS_NETS_WEIGHTS_2D 7255
#define IDS_NETS_WEIGHTS_3D 7256
#define IDS_NETS_WEIGHTS_HISTOGRAM 7257
#define IDS_UNAVAILABLE_TRAINING 7258
#define IDS_UNAVAILABLE_NO_FILE 7259
#define IDS_PREDICTION_RANGE_HISTOGRAM 7260
#define IDS_EXPORT_SOLUTIONS_RESULTS 7262

// ---- the small icons of the floating views
#define IDI_NETS_WEIGHTS_2D 1900
#define IDI_NETS_WEIGHTS_3D 1901
#define IDI_ERROR_CORRELATION 1902
#define IDI_EVALUATE_INPUTS 1903
#define IDI_SOLUTION_EXPORTER 1904
#define IDI_GRAPH 1905
#define IDI_HISTOGRAM 1906
#define IDI_VISUAL_NET 1907
