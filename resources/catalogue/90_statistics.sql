-- Planner statistics: the row counts of the largest tables.
ANALYZE Version;
DELETE FROM sqlite_stat1;
INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES
 ('IOTypeValueCombinations', NULL, '300'),
 ('Firmware_CardSupport', NULL, '274'),
 ('IOParameters', NULL, '204'),
 ('REG_IO_TYPES', NULL, '176'),
 ('Firmwares', NULL, '152'),
 ('FirmwarePlatformCombinations', NULL, '148');
