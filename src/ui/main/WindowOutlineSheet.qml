import Orlatch.Record

// The window's outline sheet, read when it first opens.
OutlineSheetView {}
