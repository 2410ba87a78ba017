-- Vocabulary rows of the catalogue: buses and their address layout, unit,
-- platform and card types, I/O types and versions, data types, host
-- parameters, radio regions and schemes, unit settings, templates, AutoMap
-- groups and the configuration-file keywords.
INSERT INTO Version (SysDBVersion, AppVersion) VALUES ('1.12', '3.26.42');

INSERT INTO BusTypes (BusTypeID, BUSType, Description, Abbrev, MapAbbrev) VALUES
 (1, 'MODBUS', 'MODBUS', 'mbs', 'Mbs'),
 (2, 'IVC MUX', 'IVC MUX', 'ivc', 'IVC'),
 (3, 'IVC PRO', 'IVC PRO', 'ivc', 'IVC'),
 (4, 'IVC 64', 'IVC 64', 'ivc', 'IVC'),
 (5, 'ELGAL', 'ELGAL', 'elgal', 'Elgal'),
 (6, 'Parallel Controller', 'Parallel Controller', 'ps', 'Parallel');

INSERT INTO BusParams (ParamID, ParamName) VALUES
 (1, 'Address'), (2, 'Channel'), (3, 'IOType'), (4, 'CardType'), (5, 'CardID'), (6, 'UnitID'), (7, 'IOID');

INSERT INTO BusParamsCombinations (BusTypeID, ParamID, BITShift, BITMask, Start, End, DependOnCard, UI) VALUES
 (1, 1, 0, 65535, 1, 10000, NULL, 1),
 (2, 2, 8, 7, 1, 8, NULL, 1),
 (2, 1, 0, 255, 1, 256, NULL, 1),
 (3, 1, 0, 255, 1, 256, NULL, 1),
 (4, 1, 0, 63, 1, 64, NULL, 1),
 (5, 4, 11, 7, 0, 7, NULL, 1),
 (5, 5, 8, 7, 0, 7, NULL, 1),
 (5, 3, 14, 3, 0, 3, NULL, 0),
 (5, 6, 2, 63, 0, 63, 4, 1),
 (5, 7, 0, 3, 0, 3, 4, 1),
 (5, 1, 0, 255, 0, 255, NULL, 1),
 (6, 1, 0, 63, 1, 48, NULL, 1);

INSERT INTO MapIOType (BusTypeID, DataType, Access, AddrOffset) VALUES
 (1, 'BIT', 'W', 0), (1, 'BIT', 'R', 10000), (1, 'BYTE', 'W', 20000), (1, 'BYTE', 'R', 30000), (1, 'WORD', 'W', 40000), (1, 'WORD', 'R', 50000),
 (2, 'BIT', 'W', 0), (2, 'BIT', 'R', 10000),
 (3, 'BIT', 'W', 0), (3, 'BIT', 'R', 10000),
 (4, 'BIT', 'W', 0), (4, 'BIT', 'R', 10000),
 (6, 'BIT', 'W', 0), (6, 'BIT', 'R', 10000),
 (5, 'BIT', 'W', 0), (5, 'BIT', 'R', 0), (5, 'WORD', 'R', 0), (5, 'BYTE', 'R', 0);

INSERT INTO IVCMap (ADDRStart, ADDREnd, Use, ReserveIOID, ReserveParamID, FunctionName, BusTypeID, MapOrder, Comment) VALUES
 (1, 256, 'Bit-W', 4, 10, 'fn_same_bit', 3, 1, 'Desired'),
 (10769, 11024, 'Bit-R', 3, 52, NULL, 3, 1, 'Value'),
 (1, 64, 'Bit-W', 4, 10, 'fn_same_bit', 4, 1, 'Desired'),
 (10769, 10832, 'Bit-R', 3, 52, NULL, 4, 1, 'Value'),
 (1, 2048, 'Bit-W', 4, 10, 'fn_same_bit', 2, 1, 'Desired'),
 (16145, 18192, 'Bit-R', 3, 52, NULL, 2, 1, 'Value'),
 (10001, 10256, 'BIT-R', 4, 1, NULL, 3, 2, 'Actual'),
 (10257, 10512, 'Bit-R', 4, 1, 'fn_do_avail', 3, 3, 'DO Avail'),
 (10513, 10768, 'Bit-R', 4, 1, 'fn_do_error', 3, 4, 'DO Error'),
 (11025, 11280, 'Bit-R', 3, 52, 'fn_di_avail', 3, 2, 'DI Avail'),
 (30001, 30256, 'Byte-R', 3, 9, 'fn_di_diff_u8', 3, 3, 'Byte-size diff count'),
 (10001, 10064, 'Bit-R', 4, 1, NULL, 4, 2, 'Actual'),
 (10257, 10320, 'Bit-R', 4, 1, 'fn_do_avail', 4, 3, 'DO Avail'),
 (10513, 10576, 'Bit-R', 4, 1, 'fn_do_error', 4, 4, 'DO Error'),
 (11025, 11088, 'Bit-R', 3, 52, 'fn_di_avail', 4, 2, 'DI Avail'),
 (30001, 30064, 'Byte-R', 3, 9, 'fn_di_diff_u8', 4, 3, 'Byte-size diff count'),
 (10001, 12048, 'Bit-R', 4, 1, NULL, 2, 2, 'Actual'),
 (12049, 14096, 'Bit-R', 4, 1, 'fn_do_avail', 2, 3, 'DO Avail'),
 (14097, 16144, 'Bit-R', 4, 1, 'fn_do_error', 2, 4, 'DO Error'),
 (18193, 20000, 'Bit-R', 3, 52, 'fn_di_avail', 2, 2, 'DI Avail'),
 (30001, 32048, 'Byte-R', 3, 9, 'fn_di_diff_u8', 2, 3, 'Byte-size diff count');

INSERT INTO ELGALCard (CardID, CardType, DO, DI, AI, UNIT) VALUES
 (0, 'Digital', 16, 8, 0, NULL), (1, 'Digital24', 24, 0, 0, NULL), (2, 'Analog', 0, 0, 16, NULL), (3, 'CRTU', 2, 4, 2, 64);

INSERT INTO ELGALMap (MapOrder, AddrStart, Use, IOType, ParamName, FunctionName, Comment, AddrEnd) VALUES
 (2, 30000, 'Byte-R', 'DI', 'count', 'fn_di_elgal_rtu', 'Byte-size diff count', 32048);

INSERT INTO MODBUS_CompatMode (WordAddrStart, WordAddrEnd, WordRAliasStart, WordRAliasEnd, ByteRAliasStart, ByteRAliasEnd, ByteWAliasStart, ByteWAliasEnd, BitRAliasStart, BitRAliasEnd, BitWAliasStart, BitWAliasEnd, Use, ReserveIOID, ReserveParamID, NativeAddrStart, NativeAddrEnd) VALUES
 (40001, 40160, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 2560, 'Bit-W', 4, 10, 1, 2560),
 (40161, 40320, NULL, NULL, NULL, NULL, NULL, NULL, 10001, 12560, NULL, NULL, 'Bit-R', 4, 1, 10001, 12560),
 (40321, 40480, NULL, NULL, NULL, NULL, NULL, NULL, 12561, 15120, NULL, NULL, 'Bit-R', 3, 52, 12561, 15120),
 (40481, 40496, NULL, NULL, NULL, NULL, NULL, NULL, 15121, 15376, NULL, NULL, 'UnitAvail', NULL, NULL, 15121, 15376),
 (40497, 40625, NULL, NULL, 30673, 30930, 20993, 21250, 15377, 17440, 7937, 10000, 'Free', NULL, NULL, 40497, 40625),
 (40626, 40704, NULL, NULL, 30931, 31088, 21251, 21408, 17441, 18704, NULL, NULL, 'Free', NULL, NULL, 40626, 40704),
 (40705, 40742, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'drilldown', NULL, NULL, 40705, 40742),
 (40743, 43302, 50001, 52560, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Word-R', 3, 9, 40743, 43302),
 (43303, 45000, 52561, 54258, 36285, 39680, 26605, 30000, NULL, NULL, NULL, NULL, 'Free', NULL, NULL, 43303, 45000),
 (45001, 45160, 54259, 54418, 39681, 40000, NULL, NULL, NULL, NULL, NULL, NULL, 'Free', NULL, NULL, 45001, 45160),
 (45161, 50000, 54419, 59258, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Free', NULL, NULL, 45161, 50000),
 (NULL, NULL, 59259, 60000, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Word-R', NULL, NULL, 39259, 40000);

INSERT INTO MODBUS_PredefMode (Mode, alias0, alias1, alias2, alias3, alias4, alias5, Description) VALUES
 (1, 40001, 40161, 40001, 40161, 0, 40743, 'Tavix v1 System Compatible'),
 (2, NULL, NULL, 1, 10001, NULL, NULL, 'Bytes in Bits'),
 (3, NULL, NULL, 40001, 50001, NULL, NULL, 'Bytes in Words'),
 (4, 40001, 50001, 40001, 50001, NULL, NULL, 'Bits in Words'),
 (5, NULL, 1, 1, 1, NULL, 40001, 'Bytes in Bits, Reads in Writes'),
 (6, NULL, 1, 40001, 40001, NULL, 40001, 'Bytes In Words, Reads in Writes'),
 (7, 40001, 40001, 40001, 40001, NULL, 40001, 'Bits In Words, Reads in Writes');

INSERT INTO SystemTypes (SystemTypeID, SystemType, Description) VALUES
 (1, 'Tavix System', 'Tavix system. Radio network.'),
 (2, '2-Wire System', '2-Wire  system. Single cable network.');

INSERT INTO UnitTypes (UnitTypeID, UnitType, Description) VALUES
 (1, 'BaseUnit', 'Tavix system base unit'),
 (2, 'DCPUnit', 'Tavix system DCP unit'),
 (3, 'NonDCP252', 'Tavix system NonDCP unit, firmware version <=2.52'),
 (4, 'NonDCP253', 'Tavix system NonDCP unit, firmware version >=2.53');

INSERT INTO BaseUnit (UnitType, Description, Version, FactoryID, VirtIOSupport, ScriptSupport, SerArraySupport, ESNPrefix, SupportSystemTypeID, ESNLength, HardwareID) VALUES
 ('742', 'Tavix System base unit', '0', 1, 1, 1, 0, '74210000000', 1, 16, 15),
 ('797', '2-Wire system unit', '0', 2, 0, 0, 0, '7970', 2, 8, 16);

INSERT INTO HostUnit (UnitType, Description, Version, FactoryID, ESNPrefix, HardwareID, SupportSystemTypeID) VALUES
 ('769', 'Tavix Host Unit', '0', 1, '769000000000', 12, 1),
 ('731', '2-Wire system host unit', '0', 2, '7310', 13, 2);

INSERT INTO Platform (CardType, Description, PlatformType, MaxCards, FactoryID, Version, PreDefined, Base, HardwareID, DCP) VALUES
 ('764', 'Radio base gateway', 'Base', 0, 2, '0', 0, 1, 2, 0),
 ('776', 'Radio data acquisition', 'DCP', 4, 3, '0', 1, 0, 3, 1),
 ('753', 'Radio remote with IO', 'Tvx', 4, 6, '2', 1, 0, 1, 0),
 ('753', 'Radio remote with IO', 'Tvx', 4, 7, '3', 1, 0, 1, 0),
 ('848', 'Radio remote 2x2', '2x2', 0, 8, '0', 1, 0, 17, 0);

INSERT INTO Cards (CardType, Version, Description, FactoryID, PreDefined, VirtIOSupport, ScriptSupport, SerArraySupport, HardwareID, SupportSystemTypeID) VALUES
 ('758', '0', '2 x DI, 2 x DO', 1, 1, 0, 0, 0, 4, 1),
 ('758', '1', '2 x DI, 2 x DO', 2, 1, 0, 0, 0, 4, 1),
 ('758', '2', '2 x DI, no DO', 3, 1, 0, 0, 0, 4, 1),
 ('771', 'modbus', 'Serial Comms', 4, 0, 0, 0, 1, 6, 1),
 ('782', '0', '2 x AI', 5, 1, 0, 0, 0, 7, 1),
 ('785', '0', '4 x DI', 6, 1, 0, 0, 0, 8, 1),
 ('791', '0', 'Rimelet I/F', 7, 1, 0, 0, 0, 9, 1),
 ('791', '1', 'Rimelet I/F', 8, 1, 0, 0, 0, 9, 1),
 ('794', '0', 'Wind Sensor', 9, 1, 0, 0, 0, 10, 1),
 ('815', '0', 'Charger for 758', 10, 1, 0, 0, 0, 11, 1),
 ('826', '0', '2 x Relay DO', 11, 1, 0, 0, 0, 5, 1),
 ('826', '1', '2 x Relay DO', 12, 1, 0, 0, 0, 5, 1),
 ('758', '3', '2 x DI, 2 x DO', 13, 1, 0, 0, 0, 4, 1),
 ('758', '4', '2 x DI, 2 x DO', 14, 1, 0, 0, 0, 4, 1),
 ('771', 'serio', 'Serial Comms', 16, 0, 0, 0, 1, 6, 1);

INSERT INTO PlatformBaseunitCombinations (BaseUnitID, PlatformID) VALUES (1, 2), (1, 3), (1, 6), (1, 7), (1, 8);

INSERT INTO PlatformCardCombinations (PlatformID, CardID, Maximum, PartnerCardID, PartnerNumber, PreferSocket) VALUES
 (3, 3, 4, NULL, NULL, NULL), (3, 4, 4, NULL, NULL, NULL), (3, 5, 4, NULL, NULL, NULL), (3, 6, 4, NULL, NULL, NULL),
 (3, 7, 4, NULL, NULL, NULL), (3, 8, 4, NULL, NULL, NULL), (3, 9, 2, NULL, NULL, 3), (3, 9, 2, NULL, NULL, 5),
 (3, 10, 1, NULL, NULL, NULL), (3, 11, 4, NULL, NULL, NULL), (3, 12, 4, NULL, NULL, NULL), (6, 13, 4, NULL, NULL, NULL),
 (3, 1, 3, 10, 1, NULL), (7, 14, 4, NULL, NULL, NULL), (3, 2, 3, 10, 1, NULL), (3, 16, 4, NULL, NULL, NULL);

INSERT INTO HardwareVersion (HardwareID, Product, Version, ReleaseDate, Description) VALUES
 (1, '753', '1.0', '2011-05-18', '753D03'), (2, '764', '1.0', '2008-06-04', '764D01'), (3, '776', '1.0', '2008-06-04', '776B01'),
 (4, '758', '1.0', '2007-04-08', '758C01'), (5, '826', '1.0', '2008-04-08', '826D01'), (6, '771', '1.0', '2009-05-08', '771D01'),
 (7, '782', '1.0', '2009-05-08', '782D01'), (8, '785', '1.0', '2009-06-09', '785C01'), (9, '791', '1.0', '2009-06-09', '791C01'),
 (10, '794', '1.0', '2010-06-02', '794C01'), (11, '815', '1.0', '2010-06-02', '815C01'), (12, '769', '1.0', '2008-05-09', '769C01'),
 (13, '731', '1.0', '2007-10-10', '731D01'), (14, '797', '1.0', '2008-10-10', '797H01'), (15, '742', '1.0', '2010-05-07', '742h01'),
 (16, '797', '1.0', '2006-05-05', '797h01'), (17, '848', '1.0', '2014-06-16', '848A04');

INSERT INTO FirmwareBaseunitCombinations (FirmwareID, BaseunitID) VALUES (18, 2);
INSERT INTO FirmwareHostCombinations (FirmwareID, HostUnitID) VALUES (1, 1), (19, 2);

INSERT INTO IOTypes (IOTypeID, IOType) VALUES
 (1, 'AI'), (2, 'AO'), (3, 'DI'), (4, 'DO'), (5, 'II'), (6, 'SCRIPT'), (7, 'SER_ARRAY'), (8, 'VIRT_AVE'), (9, 'VIRT_AVE_TIMED'),
 (10, 'VIRT_ET'), (11, 'VIRT_MAX'), (12, 'VIRT_TIME_ABOVE'), (13, 'VIRT_TOTAL'), (14, 'CONTROLLER'), (15, 'DRILLDOWN'),
 (16, 'INFORMATION'), (17, 'ZerulTable'), (18, 'SER_IO');

INSERT INTO IOVersions (IOVersionID, Version) VALUES
 (1, '0'), (2, '1'), (3, '2'), (4, 'BLOCK_READ'), (5, 'BLOCK_WRITE'), (6, 'ZERUL_DO'), (7, 'SUB_READ'), (8, 'SUB_WRITE'), (9, '3'),
 (10, 'BLOCK_READ1'), (11, 'BLOCK_WRITE1'), (12, 'SUB_READ1'), (13, 'SUB_WRITE1');

INSERT INTO IOTypesTot (Description, MapVersion, Comment, TargetRestrict, DecSize, ExpOrder, IOTypeID, IOVersionID) VALUES
 ('Digital Input', '1', NULL, 'Multi', NULL, 1, 3, 1),
 ('Digital Output', '1', NULL, 'Unique', NULL, 2, 4, 1),
 ('Analog Input', '0', 'Analog input on platform 776', 'Multi', NULL, 4, 1, 1),
 ('Analog Output', '1', '', 'Unique', NULL, 7, 2, 1),
 ('Internal IO', '1', '', 'Reject', NULL, 8, 5, 1),
 ('Script', '1', 'Script', 'Reject', NULL, 26, 6, 6),
 ('Virtual IO', '1', 'Virtual IO', 'Reject', NULL, 10, 8, 1),
 ('Serial array block write', '1', NULL, 'Reject', 'size', 16, 7, 5),
 ('Serial array block read', '1', NULL, 'Reject', 'size', 17, 7, 4),
 ('Serial array sub write', '1', NULL, 'Reject', 'size', 18, 7, 8),
 ('Serial array sub read', '1', NULL, 'Reject', 'size', 19, 7, 7),
 ('Internal IO', '1', NULL, 'Reject', NULL, 9, 5, 2),
 ('Digital Output', '1', NULL, 'Unique', NULL, 3, 4, 2),
 ('Analog input', '1', NULL, 'Multi', NULL, 5, 1, 2),
 ('Analog input', '1', NULL, 'Multi', NULL, 6, 1, 3),
 ('Virtual IO', '1', 'Virtual IO', 'Reject', NULL, 11, 9, 1),
 ('Virtual IO', '1', 'Virtual IO', 'Reject', NULL, 12, 11, 1),
 ('Virtual IO', '1', 'Virtual IO', 'Reject', NULL, 13, 13, 1),
 ('Virtual IO', '1', 'Virtual IO', 'Reject', NULL, 14, 12, 1),
 ('Virtual IO', '1', 'Virtual IO', 'Reject', NULL, 15, 10, 1),
 ('Digital Input on 758V3', '1', NULL, 'Multi', NULL, 27, 3, 2),
 ('Digital Output on 758V3', '1', NULL, 'Unique', NULL, 28, 4, 3),
 ('Digital Input with Period', '1', NULL, 'Multi', NULL, 29, 3, 3),
 ('Host parameter CONTROLLER', '1', NULL, 'Reject', NULL, 30, 14, 1),
 ('Host parameter DRILLDOWN', '1', NULL, 'Reject', NULL, 35, 15, 1),
 ('Host parameter INFORMATION', '1', NULL, 'Reject', NULL, 36, 16, 1),
 ('Digital Input on 797', '1', '2 wire system', 'Reject', NULL, 200, 3, 9),
 ('Digital Output on 797', '1', '2 wire system', 'Reject', NULL, 201, 4, 9),
 ('Host parameter ZerulTable', '1', NULL, 'Reject', NULL, 90, 17, 1),
 ('Serial IO block read', '1', NULL, 'Reject', 'size', 42, 18, 10),
 ('Serial IO sub read', '1', NULL, 'Reject', 'size', 44, 18, 12),
 ('Serial array block write', '2', NULL, 'Reject', 'size', 45, 7, 11),
 ('Serial array block read', '2', NULL, 'Reject', 'size', 46, 7, 10),
 ('Serial array sub write', '2', NULL, 'Reject', 'size', 47, 7, 13),
 ('Serial array sub read', '2', NULL, 'Reject', 'size', 48, 7, 12),
 ('Serial IO block write', '1', NULL, 'Reject', 'size', 41, 18, 11),
 ('Serial IO sub write', '1', NULL, 'Reject', 'size', 43, 18, 13);

INSERT INTO IOParamNames (ParamNameID, ParamName) VALUES
 (1, 'actual'), (2, 'addr'), (3, 'auto_restart'), (4, 'baud'), (5, 'cal_lo_raw'), (6, 'cal_lo_user'), (7, 'clear'), (8, 'control'),
 (9, 'count'), (10, 'desired'), (11, 'fail_level'), (12, 'flags'), (13, 'function'), (14, 'good_level'), (15, 'hold'), (16, 'last_error'),
 (17, 'low_level'), (18, 'minimum_flow'), (19, 'no_flow_alarm'), (20, 'nominal_flow'), (21, 'period'), (22, 'port_cfg'), (23, 'pre_sample'),
 (24, 'priming_alarm'), (25, 'priming_time'), (26, 'protocol'), (27, 'pullup'), (28, 'restart'), (29, 'restart_delay'), (30, 'sample_rate'),
 (31, 'script'), (32, 'sense'), (33, 'size'), (34, 'slave_addr'), (35, 'start_stop'), (36, 'state'), (37, 'status'), (38, 'stop_delay'),
 (39, 'tarHumid'), (40, 'tarSolar'), (41, 'tarTemp'), (42, 'tarWind'), (43, 'target'), (44, 'target_desired'), (45, 'target_ext_manual'),
 (46, 'target_float_switch_min'), (47, 'target_flow_rate'), (48, 'target_over_load'), (49, 'target_pump_active'), (50, 'threshold'),
 (51, 'timestamp'), (52, 'value'), (53, 'voltage'), (54, 'warn_level'), (55, 'cal_hi_raw'), (56, 'cal_hi_user'), (57, 'drilldown'),
 (58, 'bitmap_sizes'), (59, 'CtrlType'), (60, 'avail_units'), (61, 'any_error'), (62, 'ZerulTable'), (63, 'baudrate'), (64, 'format');

INSERT INTO IOParam_Access (Access, AccessID) VALUES ('R', 1), ('W', 2);
INSERT INTO IOParam_Storage (Storage, StorageID) VALUES ('RAM', 1), ('EE', 2);

INSERT INTO DataTypes (DataType, MODBus, Enum, "IVC 64", "IVC PRO", "IVC MUX", ELGAL, "Parallel Controller", TypeID, Minimum, Maximum, Bits) VALUES
 ('bit', 'BIT', 1, 'BIT', 'BIT', 'BIT', 'BIT', 'BIT', 1, 0, 1, 1),
 ('u8', 'BYTE', 2, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 2, 0, 255, 8),
 ('s8', 'BYTE', 3, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 3, -128, 127, 8),
 ('u16', 'WORD', 4, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 4, 0, 65535, 16),
 ('s16', 'WORD', 5, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 5, -32768, 32767, 16),
 ('u32', 'WORD', 6, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 6, 0, 4294967295, 32),
 ('s32', 'WORD', 7, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 7, -2147483648, 2147483647, 32),
 ('union16', 'WORD', 8, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 8, NULL, NULL, 16),
 ('union32', 'WORD', 9, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 9, NULL, NULL, 32),
 ('f8', 'BYTE', 10, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 10, NULL, NULL, 8),
 ('f16', 'WORD', 11, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 11, NULL, NULL, 16),
 ('f32', 'WORD', 12, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 12, NULL, NULL, 32),
 ('par', 'BYTE', 13, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 13, NULL, NULL, 8),
 ('string', 'WORD', 14, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 14, NULL, NULL, 8),
 ('array', 'WORD', 15, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 15, NULL, NULL, 8),
 ('var', 'ALL', 0, 'ALL', 'ALL', 'ALL', 'ALL', 'ALL', 16, NULL, NULL, 8),
 ('bptr', 'BYTE', 16, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 17, NULL, NULL, 8),
 ('sptr', 'BYTE', 17, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 18, NULL, NULL, 8),
 ('lptr', 'WORD', 18, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 19, NULL, NULL, 8),
 ('bitx256', 'BYTE', 19, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 20, NULL, NULL, 8),
 ('bitx256', 'WORD', 19, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 20, NULL, NULL, 8),
 ('bitx256', 'BIT', 19, 'BIT', 'BIT', 'BIT', 'BIT', 'BIT', 20, NULL, NULL, 8),
 ('u16x4', 'BYTE', 20, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 21, NULL, NULL, 16),
 ('u16x4', 'WORD', 20, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 21, NULL, NULL, 16),
 ('drilldown', 'BYTE', 21, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 22, NULL, NULL, 8),
 ('drilldown', 'WORD', 21, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 22, NULL, NULL, 8),
 ('bitx512', 'BIT', 22, 'BIT', 'BIT', 'BIT', 'BIT', 'BIT', 23, NULL, NULL, 8),
 ('u8', 'WORD', 2, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 2, 0, 255, 8),
 ('s8', 'WORD', 3, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 3, -128, 127, 8),
 ('u16', 'BYTE', 4, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 4, 0, 65535, 16),
 ('s16', 'BYTE', 5, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 5, -32768, 32767, 16),
 ('u32', 'BYTE', 6, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 6, 0, 4294967295, 32),
 ('s32', 'BYTE', 7, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 7, -2147483648, 2147483647, 32),
 ('union16', 'BYTE', 8, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 8, NULL, NULL, 16),
 ('union32', 'BYTE', 9, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 9, NULL, NULL, 32),
 ('f8', 'WORD', 10, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 10, NULL, NULL, 8),
 ('f16', 'BYTE', 11, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 11, NULL, NULL, 16),
 ('f32', 'BYTE', 12, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 12, NULL, NULL, 32),
 ('par', 'WORD', 13, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 13, NULL, NULL, 8),
 ('string', 'BYTE', 14, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 14, NULL, NULL, 8),
 ('array', 'BYTE', 15, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 15, NULL, NULL, 8),
 ('bptr', 'WORD', 16, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 17, NULL, NULL, 8),
 ('sptr', 'WORD', 17, 'WORD', 'WORD', 'WORD', 'WORD', 'WORD', 18, NULL, NULL, 8),
 ('lptr', 'BYTE', 18, 'BYTE', 'BYTE', 'BYTE', 'BYTE', 'BYTE', 19, NULL, NULL, 8);

INSERT INTO MeasureUnit (UnitID, Unit, Description) VALUES
 (1, 'V', 'Voltage unit'), (2, 's', 'Second, time unit'), (3, ' BPS', 'Bit Per Second, serial port speed'), (4, 'ms', 'time unit'), (5, 'Bytes', 'Block of Bytes');

INSERT INTO IOParamProperties (Property, Description, Sort, Attribute) VALUES
 ('ParamName', 'Parameter name', 1, 'User'), ('DataType', 'Parameter Datatype', 2, 'Sys'), ('Access', 'Parameter access type', 3, 'Sys'),
 ('Storage', 'Parameter storage', 4, 'Sys'), ('Value/Target', 'Parameter default value', 5, 'User'),
 ('Description/Comment', 'Description of parameter', 7, 'User'), ('Map Address', 'Map address', 8, 'User'), ('Unit', 'Measurement unit', 6, 'User');

INSERT INTO TargetConst (TargetIO, TargetIOParam, Const) VALUES
 ('DI', 'value', 'target_on'), ('DI', 'value', 'target_off'), ('DI', 'period', 'target_on'), ('DI', 'period', 'target_off');

INSERT INTO Tavix (KeyWord, Description, Option, OptionMask) VALUES
 ('SYSDEF', 'System', 0, 0), ('CARDEF', 'Card Definition', 0, 0), ('CRDESN', 'ESN Number', 0, 0), ('IO_DEC', 'IO Declaration', 0, 0),
 ('CARDEC', 'Card Declaration', 0, 0), ('IOPVAL', 'IO Param Value', 0, 0), ('FORMAT_0', 'SysOption', 0, 0), ('BYTE_SIZE', 'SysOption', 0, 0),
 ('LITTLE_ENDIAN', 'SysOption', 0, 0), ('CARD_', 'Card Prefix', 0, 0), ('IOPMAP', 'IO Param Map', 0, 0), ('PARMAP', 'VirtIO Param Map', 0, 0),
 ('PARVAL', 'VirtIO Param Value', 0, 0), ('ADDR', 'Target IO', 0, 0), ('IO_DAT', 'DecSize', 0, 0), ('Base', 'Base Unit', 0, 0),
 ('IO_DEF', 'RegTypes IO_DEF', 0, 0), ('IO_PAR', 'RegTypes IO_PAR', 0, 0), ('IO_END', 'RegTypes IO_END', 0, 0),
 ('CARD_DEF', 'RegTypes CARD_DEF', 0, 0), ('CARD_PAR', 'RegTypes CARD_PAR', 0, 0), ('CARD_END', 'RegTypes CARD_END', 0, 0),
 ('FUNMAP', 'Function Map', 0, 0), ('fn_di_elgal_rtu', 'ELGAL RTU_DI Map host function', 0, 0), ('UNIDEF', 'Unit Definition', 0, 0),
 ('DOUBLE_UP', 'UnitOption', 16, 16), ('HIBERNATE', 'UnitOption', 1, 1), ('NO_LONG_HAIL', 'UnitOption', 2, 2);

INSERT INTO HostParams (ParamID, ParamName, Description, Type, Global, DataTypeID, AccessID, Mapable, Size) VALUES
 (1, 'BusID', 'BusID', 'MinMax', 1, NULL, NULL, 0, NULL),
 (2, 'SecondID', 'Second ID for MODBUS', 'MinMax', 0, NULL, NULL, 0, NULL),
 (3, 'Interface', 'Communication interface', 'Option', 0, NULL, NULL, 0, NULL),
 (4, 'Speed', 'Communication baud rate', 'Option', 0, NULL, NULL, 0, NULL),
 (5, 'Parity', 'Communication parity check', 'Option', 0, NULL, NULL, 0, NULL),
 (6, 'TxDelay', 'Tx Delay in ms', 'MinMax', 0, NULL, NULL, 0, NULL),
 (7, 'ErrorTimeOut', 'Time out timer in Sec', 'MinMax', 0, NULL, NULL, 0, NULL),
 (8, 'ErrorsReportID', 'Report Errors to Input ID, 0 = 0ff', 'MinMax', 0, 1, 1, 1, 1),
 (9, 'ReverseBitOrder', 'Reverse Bit Order for Register Reports', 'Option', 0, NULL, NULL, 0, NULL),
 (10, 'RefreshRemotes', 'Refresh remote units timer period in Minutes, 0 = 0ff', 'MinMax', 1, NULL, NULL, 0, NULL),
 (11, 'DoutDelay', 'Dout Delay in Sec, 0 = off', 'MinMax', 1, NULL, NULL, 0, NULL),
 (12, 'HiResBattery', 'Use Hi-Res battery for Refresh', 'Option', 1, NULL, NULL, 0, NULL),
 (13, 'DisableTotaliserLogging', 'Disable Totaliser Logging', 'Option', 1, NULL, NULL, 0, NULL),
 (14, 'DisableEventLogging', 'Disable Event Logging', 'Option', 1, NULL, NULL, 0, NULL),
 (15, 'DisableDataLogging', 'Disable Data Logging', 'Option', 1, NULL, NULL, 0, NULL),
 (16, 'ReportDinPeriods', 'Report Din Periods', 'Option', 1, NULL, NULL, 0, NULL),
 (17, 'PreDef', 'address alias mode', 'MinMax', 1, 4, 2, 0, 1),
 (18, 'alias00000', 'address alias', 'MinMax', 1, 4, 2, 0, 1),
 (19, 'alias10000', 'address alias', 'MinMax', 1, 4, 2, 0, 1),
 (20, 'alias20000', 'address alias', 'MinMax', 1, 4, 2, 0, 1),
 (21, 'alias30000', 'address alias', 'MinMax', 1, 4, 2, 0, 1),
 (22, 'alias40000', 'address alias', 'MinMax', 1, 4, 2, 0, 1),
 (23, 'alias50000', 'address alias', 'MinMax', 1, 4, 2, 0, 1),
 (24, 'PreDef', 'Predefine range for MODBUS mapping', 'Option', 0, NULL, NULL, 0, NULL),
 (25, 'MaximumPeriod', 'Maximum DI period', 'Option', 0, NULL, NULL, 0, NULL),
 (26, 'CoilOffset', 'Coil Offset', 'MinMax', 0, NULL, NULL, 0, NULL),
 (27, 'CoilOffset2', 'Second Coil Offset', 'MinMax', 0, NULL, NULL, 0, NULL),
 (28, 'InputOffset', 'Input Offset', 'MinMax', 0, NULL, NULL, 0, NULL),
 (29, 'InputOffset2', 'Second Input Offset', 'MinMax', 0, NULL, NULL, 0, NULL);

INSERT INTO HostOptions (ParamID, Option, BitValue, Shift) VALUES
 (3, 'RS485', 1, 0), (3, 'RS232', 0, 0), (4, '9600', 0, 0), (4, '19200', 1, 0), (4, '38400', 2, 0), (5, 'None', 0, 3), (5, 'Even', 2, 3),
 (5, 'Odd', 1, 3), (9, 'Yes', 1, 1), (9, 'No', 0, 1), (12, 'Yes', 1, 0), (12, 'No', 0, 0), (13, 'Yes', 1, 1), (13, 'No', 0, 1),
 (14, 'Yes', 1, 2), (14, 'No', 0, 2), (3, 'RS422 MultiDrop', 2, 0), (3, 'RS422 Single', 3, 0), (25, '30 seconds', 0, 0),
 (25, '1 minute', 1, 0), (25, '2 minutes', 2, 0), (25, '4 minutes', 3, 0), (25, '8 minutes', 4, 0), (25, '16 minutes', 5, 0),
 (25, '32 minutes', 6, 0), (25, '64 minutes', 7, 0), (15, 'Yes', 1, 5), (15, 'No', 0, 5), (16, 'Yes', 1, 4), (16, 'No', 0, 4);

INSERT INTO W2SHostParams (ParamID, ParamName, Description, Type, MinValue, MaxValue, Unit, DefaultValue) VALUES
 (1, 'MaxRTUID', 'Maximum RTU ID', 'MinMax', 8, 128, NULL, 128),
 (2, 'CommSlots', 'Comm Slots', 'MinMax', 0, 64, NULL, 64),
 (3, 'CommBitWidth', 'Comm Bit Width', 'MinMax', 0, 82, NULL, 82),
 (4, 'ClearDelay', 'Clear Inputs after RTUs absent', 'MinMax', 2, 60, 'Minutes', 2),
 (5, 'Stagger', 'Satgger Outputs', 'Option', NULL, NULL, NULL, 1),
 (6, 'StaggerRate', 'Stagger Rate', 'MinMax', 1, 10, 'Seconds', 4),
 (7, 'TripCurrent', 'Trip Current', 'MinMax', 150, 546, 'mA', 500),
 (8, 'TripPeriod', 'Trip Period', 'MinMax', 30, 240, 'Seconds', 240);

INSERT INTO Region (RegionName, RegionID) VALUES
 ('Australia', 1), ('United Kingdom', 2), ('European Union', 3), ('FCC (USA)', 4), ('None', 0);
INSERT INTO RadioCompliance (RegionID, Fmin, Fmax, MaxPower) VALUES
 (1, 433050, 434790, 25), (2, 458500, 459100, 10), (3, 433050, 434790, 10), (4, 450000, 470000, 120), (0, 402000, 474000, 400);
INSERT INTO RadioOffset (RegionID, Offset, Unit) VALUES
 (1, 0.0, 'kHz'), (1, 6.25, 'kHz'), (2, 0.0, 'kHz'), (2, 6.25, 'kHz'), (3, 0.0, 'kHz'), (3, 6.25, 'kHz'),
 (4, 0.0, 'kHz'), (4, 6.25, 'kHz'), (0, 0.0, 'kHz'), (0, 6.25, 'kHz');
INSERT INTO RadioChannelBandWidth (RegionID, BandWidth, Unit) VALUES
 (1, 12.5, 'kHz'), (1, 25.0, 'kHz'), (2, 12.5, 'kHz'), (2, 25.0, 'kHz'), (3, 12.5, 'kHz'), (3, 25.0, 'kHz'),
 (4, 12.5, 'kHz'), (4, 25.0, 'kHz'), (0, 12.5, 'kHz'), (0, 25.0, 'kHz');
INSERT INTO RadioNetworkID (NetworkID) VALUES (1), (2), (3);

INSERT INTO RadioSchemes (RadioSchemeID, Abbrev, SchemeName, PowerMax, FreqMin, FreqMax, FreqSpace, Comment, Obsolete) VALUES
 (0, '---', 'Unlimited', 120, 402000000, 474000000, 25000, 'Unlimited', 0),
 (1, 'AusRS', 'AustraliaRS', 25, 433050000, 434790000, 25000, NULL, 0),
 (2, 'UK', 'UK', 10, 458500000, 459100000, 25000, NULL, 0),
 (3, 'CE EU', 'CE Europe', 10, 433050000, 434790000, 25000, NULL, 0),
 (4, 'FCC', 'FCC', 120, 450000000, 470000000, 25000, NULL, 0);

INSERT INTO CountrySchemes (CountrySchemeID, RadioSchemeID, CountryCode, CountryPhone, OTAAbbrev, CountryAbbrev2, CountryAbbrev3, CountryName, CountrySchemeName, Comment, Obsolete) VALUES
 (0, 0, 0, 0, '--', '--', '---', '  Unlimited', 'No Scheme', NULL, 0),
 (1, 1, 36, 61, 'AU', 'AU', 'AUS', 'Australia', 'AUS CE', NULL, 0),
 (2, 2, 826, 44, 'GB', 'GB', 'GBR', 'United Kingdom', 'UK', NULL, 0),
 (3, 3, -3, -3, 'ce', 'ce', 'ce', ' CE (EU)', 'CE (EU)', NULL, 0),
 (4, 4, -4, -4, 'fcc', 'fc', 'fcc', ' FCC', 'FCC', NULL, 0),
 (5, 3, 376, 972, 'IL', 'IL', 'ISR', 'Israel', 'CE Israel', NULL, 0),
 (6, 4, 840, 1, 'US', 'US', 'USA', 'United States of America', 'US FCC', NULL, 0),
 (7, 4, 124, 1, 'CA', 'CA', 'CAN', 'Canada', 'Can FCC', NULL, 0);

INSERT INTO RadioCycles (Cycle, Description) VALUES
 (4, '4 Seconds Cycle'), (8, '8 Seconds Cycle'), (16, '16 Seconds Cycle'), (32, '32 Seconds Cycle');
INSERT INTO RouteOptimise (Option, Description) VALUES (0, 'lowest SAF energy'), (1, 'fastest response');

INSERT INTO UnitSettingsTab (TabID, TabName, LabelString) VALUES
 (1, 'General', 'General Settings'), (2, 'Battery', 'Battery Thresholds'), (3, 'Open Circuit Test', 'Open Circuit Test'),
 (4, 'Din Report ASAP', 'Din Report ASAP'), (5, 'Comm Check', 'Comm Check Period'), (6, 'Din Reporting', 'Din Reporting');
INSERT INTO UnitSettingComb (UnitTypeID, TabID) VALUES
 (1, 1), (1, 2), (2, 1), (2, 2), (3, 1), (3, 2), (3, 3), (3, 5), (4, 1), (4, 2), (4, 3), (4, 4), (4, 5), (4, 6);
INSERT INTO UnitSettingItems (SettingItemID, ItemName, ItemType, LabelString, MaxValue, MinValue, TabID, DispOrder, Unit, DefValue, Step) VALUES
 (1, 'Battery_Good', 'COMBO', 'Good:', '8.2', NULL, 2, 1, 'V', '6.0', '0.1'),
 (2, 'Battery_Warn', 'COMBO', 'Warn:', NULL, NULL, 2, 2, 'V', '5.5', '0.1'),
 (3, 'Battery_Low', 'COMBO', 'Low:', NULL, NULL, 2, 3, 'V', '5.0', '0.1'),
 (4, 'Battery_Failed', 'COMBO', 'Failed', NULL, '3.5', 2, 4, 'V', '4.5', '0.1'),
 (5, 'General_FireVoltage', 'COMBO', 'Output Fire Voltage', '16.0', '9.0', 1, 2, 'V', '12.0', '0.1'),
 (6, 'General_OutPower', 'COMBO', 'Radio OutPower', NULL, NULL, 1, 1, 'mW', NULL, NULL),
 (7, 'RateWindow', 'COMBO', 'Rate Window', '120', '0', 6, 4, 'secs', '0', '1'),
 (8, 'CommCheck_Idle:', 'COMBO', 'When Idle: [h:mm]', '2160', '0', 5, 1, NULL, '120', '15'),
 (9, 'CommCheck_Output', 'COMBO', 'Output On: [h:mm]', '135', '0', 5, 2, NULL, '120', '5'),
 (10, 'Rate_Increases', 'COMBO', 'Rate Increases', '100', '0', 6, 1, '%', '0', '1'),
 (11, 'Rate_Decreases', 'COMBO', 'Rate Decreases', '100', '0', 6, 2, '%', '0', '1'),
 (12, 'After Timeout', 'COMBO', 'After Timeout ', '30', '0', 6, 3, 'mins', '0', '1'),
 (13, 'Dout', 'List', NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL),
 (14, 'Din', 'List', NULL, NULL, NULL, 4, NULL, NULL, NULL, NULL);

INSERT INTO SysTemplates (TemplateID, TemplateName, TemplateType, Description, Version, Variation) VALUES
 (1, '4-20mA sensor, 0-1000, 12V (main)', 'AI', '4-20 mA sensor, scaled 0-1000, 12V supply, main card', '0', '776'),
 (2, '4-20mA sensor, 0-1000, 12V (782 card)', 'AI', '4-20 mA sensor, scaled 0-1000, 12V supply, 782 card', '0', '782'),
 (3, '0-5mA sensor, 0-1000, 12V (main)', 'AI', '0-5 mA sensor, scaled 0-1000, 12V supply, main card', '0', '776'),
 (4, '0-5mA sensor, 0-1000, 12V (782 card)', 'AI', '0-5 mA sensor, scaled 0-1000, 12V supply 782 card', '0', '782'),
 (5, 'Voltage sensor (12V max), 0-1000, 12V (main)', 'AI', 'Voltage sensor (12V max), scaled 0-1000, 12V supply, main card', '0', '776'),
 (6, 'Voltage sensor (12V max), 0-1000, 12V (782 card)', 'AI', 'Voltage sensor (12V max), scaled 0-1000, 12V supply, 782 card', '0', '782'),
 (7, 'CLP5 Soil Moisture probe - 6 sensors', 'SER_IO', 'CLP5 DFM 6 sensor Soil Moisture probe', 'BLOCK_READ1', NULL),
 (8, 'CLP5 Soil Moisture probe - 4 sensors', 'SER_IO', 'CLP5 DFM 4 sensor Soil Moisture probe', 'BLOCK_READ1', NULL);

INSERT INTO AutoMapGroups (AutoMapID, DefaultOSRRange, IOTypeID, ParamNameID, Name, Display) VALUES
 (1, 0, 4, 10, 'DOutDesired', 'DO  Desired'),
 (2, 1, 4, 1, 'DOutActual', 'DO  Actual'),
 (3, 1, 16, 61, 'AnyError', 'Any  Error'),
 (4, 1, 3, 52, 'DInValue', 'DI  Value'),
 (5, 4, 15, 57, 'Drilldown', 'Drilldown'),
 (16, 4, 18, 52, 'SerialIOSet', 'Serial  IO  Set'),
 (6, 4, 7, 52, 'SerialArrayWrite', 'Serial  Array  Write'),
 (7, 5, 3, 9, 'DInCount', 'DI  Count'),
 (8, 5, 3, 21, 'DInPeriod', 'DI  Period'),
 (15, 5, 2055, 0, 'DInCountPeriod', 'DI  Count,Period'),
 (9, 5, 1, 52, 'AInValue', 'AI  Value'),
 (10, 5, 18, 52, 'SerialIOData', 'Serial  IO  Data'),
 (11, 5, 7, 52, 'SerialArrayRead', 'Serial  Array  Read'),
 (12, 5, 15, 58, 'BitmapSizes', 'Bitmap  Sizes'),
 (13, 5, 16, 60, 'AvailUnits', 'Available  Units'),
 (14, 5, 17, 62, 'ZerulTable', 'Zerul  Table');

INSERT INTO REG_IO_ReserveTypes (Type, Description) VALUES
 ('R1', 'Voltages for AIs'), ('R2', 'Alternate forms of Voltages for AIs'), ('R3', 'Maximum Voltages for AIs'),
 ('R4', 'Alternate forms of Maximum Voltages for AIs'), ('R5', 'Operating modes for AIs'), ('R6', 'Controls for 771 serial interface'),
 ('R7', 'Modes for 771 serial interface'), ('R8', 'Special target values for script'), ('R9', 'Digital card of ELGAL system'),
 ('R10', 'Digital24 card of ELGAL system'), ('R11', 'Analog card of ELGAL system'), ('R12', 'CRTU card of ELGAL system'),
 ('R13', 'Empty slot of ELGAL system');
